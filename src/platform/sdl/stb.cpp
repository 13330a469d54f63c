// The single-header libraries from Debian's libstb-dev, compiled once, here: the Ogg Vorbis decoder (sound) and
// the TrueType rasteriser (text). Their warnings are their own (CMakeLists.txt).
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
