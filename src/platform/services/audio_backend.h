// Audio output: the interface a sound device implements (the engine keeps every source's state itself).
#pragma once

#include <string>

namespace eng {

// Where sound goes. The engine keeps every source's state itself; a backend only makes the noise.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(const void* source, const std::string& clip, bool loop, float volume) = 0;
    virtual void stop(const void* source) = 0;
    virtual void oneShot(const std::string& clip, float volume) = 0;
    virtual void setPaused(bool paused) = 0;  // the app went to the background, or a full-screen ad is up
    // Paused as by setPaused(true), once the sound has died away over `seconds` (the game rests: a sudden stop
    // would click); setPaused(false) brings it back at once, mid-fade too.
    virtual void fadeOut(double /*seconds*/) { setPaused(true); }
    // The last scene's objects are gone: clips that nothing plays any more may be let go.
    virtual void sceneEnded() {}
    // Once a frame, on the game's thread: a backend follows its device here (unplugged, or another made the
    // default).
    virtual void update() {}
};

}  // namespace eng
