// The window: SDL video brought up, the renderer chosen, and each frame's events, drawing and presenting.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/sdl/audio.h"
#include "platform/sdl/events.h"
#include "platform/sdl/render.h"
#include "platform/sdl/sdl_app.h"

namespace eng::sdl {

namespace {
void chooseVideoDriver() {
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a Wayland session, probing for one only prints a complaint to stderr before X11 is tried.
    if (!std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
#endif
}


// A game at rest still looks now and then whether it should be (a safety net: a touch wakes it at once).
constexpr int kRestingLookMs = 1000;
// Nobody has touched the game for this long: what moves by itself is drawn on every other vsync (see frame()).
constexpr Flicks kIdlePaceAfter = kFlicksPerSecond;

void setIcon(SDL_Window* window, const std::filesystem::path& svg) {
    if (svg.empty()) return;
    constexpr int kIconPx = 128;
    auto icon = rasteriseSvg(svg.string(), kIconPx, kIconPx);
    if (!icon) {
        Log::error("no window icon: " + icon.error());
        return;
    }
    SDL_SetWindowIcon(window, *icon);
    SDL_FreeSurface(*icon);
}
}  // namespace

// This SDL reads the class from its environment when video starts.
void setWindowClass(const std::string& name) {
    if (name.empty()) return;
    for (const char* var : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) SDL_setenv(var, name.c_str(), 0);
}

struct Window::Impl {
    Engine& engine;
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<FrameRenderer> frames;
    EventRouter events;
    std::string error;
    Uint64 start = 0;
    bool fullscreen = false;
    bool cursorShown = true;
    bool videoInit = false;
    bool presented = false;
    std::uint64_t presentedFrames = 0;
    Uint64 frameEnded = 0;   // the clock's reading when the last frame was presented or waited out
    Uint64 presentedAt = 0;  // the clock's reading when a frame was last presented
    Uint64 framePeriod = 0;  // one vsync, in the clock's ticks
    Uint64 asleepAt = 0;  // the clock's reading when nobody could see the window any more; 0 while seen
    bool restPaused = false;  // the sound device paused while the game rests

    Impl(Engine& e, WindowOptions o) : engine(e), options(o), events(e) {}

    void applySizes() {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &dw, &dh);
        if (dw <= 0 || dh <= 0) return;  // minimised on some systems
        events.setSizes(ww, wh, dw, dh);
        engine.camera().setScreen(dw, dh);
        measureFrame();  // perhaps on another display now
    }

    void followDrawableSize() {
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(renderer, &dw, &dh);
        if (dw > 0 && dh > 0 && (dw != engine.camera().screenWidth() || dh != engine.camera().screenHeight()))
            applySizes();
    }

    bool unseen() const {
        return events.asleep() || (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
    }

    // The game's clock stands still while nobody sees the window: shown again, it goes on where it was.
    void sleep(bool on) {
        if (on == (asleepAt != 0)) return;
        Uint64 now = SDL_GetPerformanceCounter();
        if (on) asleepAt = now;
        else start += now - asleepAt, asleepAt = 0;
    }

    void takeEvents() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) events.handle(ev);
    }

    void measureFrame() {
        SDL_DisplayMode mode{};
        const int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
        framePeriod = SDL_GetPerformanceFrequency() / Uint64(hz);
    }

    // A resting game's sound has faded out: its device rests too, so the sound thread does not wake to mix
    // silence. Paused only once the fade is over, or it would be cut into a click; woken, it plays again at once.
    void followRest() {
        auto* mixer = dynamic_cast<MixerAudio*>(engine.audio());
        if (!mixer) return;
        const bool pause = engine.resting() && (restPaused || mixer->silent());
        if (pause == restPaused) return;
        mixer->pauseDevice(pause);
        restPaused = pause;
    }

#ifndef __EMSCRIPTEN__
    // Nothing new to present: presenting would have waited for the vsync, so this waits as long (not spinning),
    // taking the events that come meanwhile into this frame's batch. At rest only an event brings the next frame.
    void waitForNextFrame() {
        SDL_Event ev;
        if (options.eventsWake && engine.resting()) {
            followRest();
            if (SDL_WaitEventTimeout(&ev, kRestingLookMs)) {
                events.handle(ev);
                takeEvents();
            }
            return;
        }
        if (!options.vsync) return;  // frames follow each other as fast as they come
        const Uint64 due = frameEnded + framePeriod, freq = SDL_GetPerformanceFrequency();
        for (Uint64 now = SDL_GetPerformanceCounter(); now < due; now = SDL_GetPerformanceCounter()) {
            const int ms = int((due - now) * 1000 / freq);
            if (ms <= 0) break;  // under a millisecond: not worth a wait
            if (!SDL_WaitEventTimeout(&ev, ms)) break;
            events.handle(ev);
            takeEvents();
            if (events.quit() || events.exposed() || unseen()) break;
        }
    }

    // Minimised or hidden: the sound device pauses (the mixer is not run), nothing is drawn, and the window waits
    // for the events that show it again rather than running frames nobody sees.
    void sleepUntilSeen() {
        auto* mixer = dynamic_cast<MixerAudio*>(engine.audio());
        sleep(true);
        if (mixer) mixer->pauseDevice(true);
        SDL_Event ev;
        while (unseen() && !events.quit() && SDL_WaitEvent(&ev)) {
            events.beginBatch();
            events.handle(ev);
            while (SDL_PollEvent(&ev)) events.handle(ev);
            events.endBatch();
        }
        if (mixer) mixer->pauseDevice(restPaused);
        sleep(false);
    }
#endif

    double realSecondsNow() const {
        Uint64 now = asleepAt ? asleepAt : SDL_GetPerformanceCounter();
        return double(now - start) / double(SDL_GetPerformanceFrequency());
    }

    bool frame();

    float canvasDpi() const {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
        float ddpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
#endif
        // Desktop: one density-independent pixel per point, so a test banner has its familiar size.
        int ww = 0, dw = 0, h = 0;
        SDL_GetWindowSize(window, &ww, &h);
        SDL_GetRendererOutputSize(renderer, &dw, &h);
        return 160.0f * (ww > 0 ? float(dw) / float(ww) : 1.0f);
    }
};

Window::Window(Engine& engine, WindowOptions options) : impl_(std::make_unique<Impl>(engine, options)) {
    Impl& m = *impl_;
    initLibraries();
    chooseVideoDriver();
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        m.error = std::string("no display: ") + SDL_GetError();
        return;
    }
    m.videoInit = true;
    // A scene already open: its art is rasterised on worker threads while the window and its GL context are
    // made, at the size the window will most likely have (a different size only costs the work again).
    std::unique_ptr<RasterJobs> ahead;
    if (!engine.currentSceneName().empty()) {
        int w = 1280, h = 720;
        SDL_DisplayMode desktop;
        if (options.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) w = desktop.w, h = desktop.h;
#ifdef __EMSCRIPTEN__
        // The window takes the size of the page's canvas, in drawable pixels.
        int cw = EM_ASM_INT({ return Math.floor(Module.canvas.clientWidth * devicePixelRatio); });
        int ch = EM_ASM_INT({ return Math.floor(Module.canvas.clientHeight * devicePixelRatio); });
        if (cw > 0 && ch > 0) w = cw, h = ch;
#endif
        engine.camera().setScreen(w, h);
        ahead = FrameRenderer::rasteriseAhead(engine);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef __EMSCRIPTEN__
    flags |= SDL_WINDOW_OPENGL;  // the renderer would otherwise make the canvas's window again (and size it twice)
#endif
    m.fullscreen = options.fullscreen;
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
    if (!m.window) {
        m.error = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    setIcon(m.window, options.icon);
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (options.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    m.renderer = SDL_CreateRenderer(m.window, -1, rflags);
    if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!m.renderer) {
        m.error = std::string("cannot draw in the window: ") + SDL_GetError();
        return;
    }
    m.frames = std::make_unique<FrameRenderer>(
        m.renderer, FrameRenderer::supportsGpuMasks(m.renderer) ? MaskPath::gpu : MaskPath::cpu);
    if (ahead) m.frames->takeAhead(std::move(ahead));
    if (options.artBeforeScene)
        engine.setLoadGate([frames = m.frames.get()](std::string_view scene) { return frames->readyFor(scene); });
    m.applySizes();
    if (options.openUrls)
        engine.urls().setHandler([](const std::string& address) {
            if (SDL_OpenURL(address.c_str()) != 0) Log::error("cannot open " + address + ": " + SDL_GetError());
        });
    m.start = SDL_GetPerformanceCounter();
}

Window::~Window() {
    Impl& m = *impl_;
    if (m.options.openUrls && m.renderer) m.engine.urls().setHandler(nullptr);
    if (m.options.artBeforeScene && m.frames) m.engine.setLoadGate(nullptr);
    m.frames.reset();
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    if (m.window) SDL_DestroyWindow(m.window);
    if (m.videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::ok() const { return impl_->renderer != nullptr; }
bool Window::shown() const { return impl_->presented; }
std::uint64_t Window::presentedFrames() const { return impl_->presentedFrames; }
std::string Window::error() const { return impl_->error; }

double Window::realSeconds() { return impl_->realSecondsNow(); }

bool Window::pumpAndPresent() {
    Impl& m = *impl_;
    if (!ok()) return false;
    // One batch of events per frame, those taken while it waits for its time included.
    m.events.beginBatch();
    m.takeEvents();
    m.followRest();
    const bool on = m.frame();
    m.events.endBatch();
    return on;
}

bool Window::Impl::frame() {
    if (events.takeFullscreenToggle()) {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        applySizes();
        frames->forgetShown();
    }
    if (events.takeResize()) applySizes();
    // Without a window manager no resize event follows a switch to or from full screen: draw at the size the
    // window has now, not the one it had.
    followDrawableSize();
    bool cursor = engine.input().cursorVisible();
    if (cursor != cursorShown) {
        SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
        cursorShown = cursor;
    }
    if (events.quit() || engine.quitRequested()) return false;
    if (unseen()) {
#ifdef __EMSCRIPTEN__
        return true;  // the page cannot wait here: it stops the frames of a hidden page itself (web/pre.js)
#else
        events.endBatch();
        sleepUntilSeen();
        events.beginBatch();
        if (events.quit()) return false;
        followDrawableSize();
        frames->forgetShown();
#endif
    }
#ifdef __EMSCRIPTEN__
    // The page is still drawing the first scene's art, between frames: the splash it drew shows meanwhile (for a
    // second at most, then the rest is rasterised here).
    if (!presented && realSecondsNow() < 1.0 && frames->aheadPending()) return true;
#endif
    if (events.takeExposed()) frames->forgetShown();
    SDL_SetRenderTarget(renderer, nullptr);
    // Left to itself, the game only has its idle motions (a wobbling button, twinkling stars): drawn on every other
    // vsync they still look smooth, and a game left open costs half as much. A touch brings every frame back.
    // (By the clock, not by counting frames: a display without a real vsync presents without waiting.)
    const bool idlePace = options.vsync && engine.untouchedFor() >= kIdlePaceAfter &&
                          SDL_GetPerformanceCounter() < presentedAt + framePeriod * 7 / 4;
    if (idlePace || !frames->drawIfChanged(engine, canvasDpi())) {
        // The browser keeps the canvas's picture when nothing is drawn: its next frame comes when the page's does.
#ifndef __EMSCRIPTEN__
        waitForNextFrame();
        frameEnded = SDL_GetPerformanceCounter();
#endif
        return true;
    }
    SDL_RenderPresent(renderer);
    frameEnded = presentedAt = SDL_GetPerformanceCounter();
    ++presentedFrames;
    if (!presented) {
        presented = true;
        Log::info("first frame on screen");  // tools/perf.sh times the start to this line
#ifdef __EMSCRIPTEN__
        EM_ASM({
            window.firstFrameAt = performance.now();  // read by bench/web/first-frame.js
            if (Module.onShown) Module.onShown();
        });
#endif
    }
    return true;
}

#ifdef __EMSCRIPTEN__
void Window::setHidden(bool hidden) { impl_->sleep(hidden); }

// The browser's back gesture (the page turns it into this call): the device's back key, pressed and let go.
extern "C" EMSCRIPTEN_KEEPALIVE void eng_back() {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.state = SDL_PRESSED;
    ev.key.keysym.sym = SDLK_AC_BACK;
    ev.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&ev);
    ev.type = SDL_KEYUP;
    ev.key.state = SDL_RELEASED;
    SDL_PushEvent(&ev);
}

void Window::keepCanvasPicture(const std::string& name) {
    Impl& m = *impl_;
    if (!ok()) return;
    Camera& cam = m.engine.camera();
    int w = cam.screenWidth(), h = cam.screenHeight();
    SDL_SetWindowSize(m.window, w, h);
    SDL_SetRenderTarget(m.renderer, nullptr);
    m.frames->draw(m.engine, m.engine.dpi());
    SDL_RenderFlush(m.renderer);
    cam.setScreen(w, h);  // the canvas never changes what the game sees
    // Read before the browser shows (and so clears) the canvas: the drawing buffer is not kept after that.
    EM_ASM({ (Module.canvasPictures = Module.canvasPictures || {})[UTF8ToString($0)] = Module.canvas.toDataURL('image/png'); },
           name.c_str());
}
#endif

std::string WindowAccess::drawAndRead(Window& w, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    Window::Impl& m = *w.impl_;
    if (!w.ok()) return {};
    m.applySizes();
    SDL_SetRenderTarget(m.renderer, nullptr);
    m.frames->draw(m.engine, m.canvasDpi());
    SDL_GetRendererOutputSize(m.renderer, &width, &height);
    pixels.assign(std::size_t(width) * std::size_t(height), 0);
    if (SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0) return {};
    SDL_RenderPresent(m.renderer);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m.renderer, &info);
    return info.name ? info.name : "?";
}

FrameRenderer& WindowAccess::frames(Window& w) { return *w.impl_->frames; }

bool hasDisplay() {
    chooseVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string d = driver ? driver : "";
    bool ok = SDL_GetNumVideoDisplays() > 0 && d != "dummy" && d != "offscreen";
    // A display found stays open for the window: starting video a second time costs tens of milliseconds, and
    // under Xvfb now and then fails.
    if (!ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

}  // namespace eng::sdl
