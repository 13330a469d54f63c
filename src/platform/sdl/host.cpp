// What the SDL host sets for the whole process as it starts: the allocator, tuned for the game's art.
#include <cstdlib>  // says whether this is glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/sdl/sdl_app.h"

namespace eng::sdl {

void tuneAllocator() {
#ifdef __GLIBC__
    // The art is big pictures, short-lived, made on several threads. A fixed threshold keeps each picture in pages
    // of its own, handed back to the system when freed (the moving threshold would put them on the heap, where
    // freed art stays resident), and two arenas keep the rasterising threads from each holding freed art in an
    // arena of its own: without both the resident size grows and wanders from scene to scene.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace eng::sdl
