// The frame renderer's scene side: which art a scene needs and when it is made (entering a scene, the next scene
// ahead, a new screen size), and what each frame draws, in order.
#include "platform/sdl/render.h"

#include <SDL_image.h>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cmath>
#include <mutex>

#include "platform/scene/object.h"
#include "platform/sdl/frame_item.h"

namespace eng::sdl {

void initLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_SetMainReady();
        IMG_Init(IMG_INIT_PNG);
    });
}

FrameRenderer::FrameRenderer(SDL_Renderer* r, MaskPath masks, ArtLoading art)
    : r_(r), masks_(masks), art_(art), sprites_(r, masks == MaskPath::cpu), texts_(r) {
    initLibraries();
}

FrameRenderer::~FrameRenderer() {
    // Every helper is told to stop before any is waited for: the wait is one picture's, not one per job list.
    for (auto* jobs : {&ahead_, &next_, &rescaled_}) retired_.add(std::move(*jobs));
    for (auto& [key, jobs] : swapping_) retired_.add(std::move(jobs));
    dropTransformed();
    dropTargets();
    if (screenPicture_) SDL_DestroyTexture(screenPicture_);
}

void FrameRenderer::dropTargets() {
    for (SDL_Texture** t : {&groupTarget_, &maskTarget_, &stream_})
        if (*t) { SDL_DestroyTexture(*t); *t = nullptr; }
    targetW_ = targetH_ = 0;
    groupPixels_ = {};
    maskPixels_ = {};
    stampsValid_ = false;  // the mask picture went with its target
}

void FrameRenderer::forgetArt() {
    dropTransformed();
    items_.clear();
    maskItems_.clear();
    sprites_.clear();
    stampsValid_ = false;  // the textures the stamps name are gone
    shown_.valid = false;
    engine_ = nullptr;
    generation_ = 0;
    scale_ = 0;
}

FrameList FrameRenderer::sceneFrames(Engine& e) {
    // What the scene's objects show, hidden ones too, and what their animators will show. A frame the code swaps
    // in later ("d3", "water-bottle-after") is made when it is first asked for (see collect()).
    FrameList wanted;
    for (Object* o : e.allObjects()) {
        if (auto* s = o->sprite(); s && !s->frame.empty()) wanted.emplace_back(s->collection, s->frame);
        if (auto* an = o->animator(); an && o->sprite())
            for (auto& [name, clip] : an->clips)
                for (auto& f : clip.frames) wanted.emplace_back(o->sprite()->collection, f);
        if (auto* p = o->particles()) wanted.emplace_back(p->settings.collection, p->settings.frame);
    }
    return wanted;
}

Engine::FramePlaces FrameRenderer::framePlaces(Engine& e) {
    Engine::FramePlaces places;
    for (Object* o : e.allObjects()) {
        Sprite* s = o->sprite();
        if (!s || s->frame.empty()) continue;
        Vec3 ws = o->worldScale();
        if (std::fabs(ws.x) != 1 || std::fabs(ws.y) != 1 || std::fmod(o->worldRotation(), 360.f) != 0) continue;
        Vec3 wp = o->position();
        places.try_emplace({s->collection, s->frame}, Vec2{wp.x, wp.y});
    }
    return places;
}

std::unique_ptr<RasterJobs> FrameRenderer::rasteriseAhead(Engine& e) {
    SpriteCache none(nullptr, false);
    none.cropTo(&e.camera());  // as the window's renderer will
    none.placeFrames(framePlaces(e), false);
    auto jobs = std::make_unique<RasterJobs>(none.plan(e.assets(), sceneFrames(e), e.camera().pixelsPerUnit() / 100), false);
    jobs->handToPage();
    return jobs;
}

bool FrameRenderer::aheadPending() {
    if (ahead_)
        for (auto& j : ahead_->jobs())
            if (!ahead_->ready(*j)) return true;
    return false;
}

void FrameRenderer::prewarm(Engine& e, const View& view) {
    const Camera& cam = view.camera ? *view.camera : e.camera();
    float scale = cam.pixelsPerUnit() / 100;
    bool newScale = scale != scale_;
    const bool sameScene = &e == engine_ && e.sceneGeneration() == generation_;
    const bool remake = sameScene && art_ == ArtLoading::eager && view.prewarm;
    // A banner that does not change the size art is drawn at may still move what the screen shows.
    const bool newView = remake && !view.camera && sprites_.cropTo(&cam);
    if (sameScene && !newScale && !newView) return;
    if (remake) {
        // The screen changed size or shape within a scene (a banner came, the window was resized): the art is made
        // again in the background, and until each picture is there its old one is drawn scaled, a backdrop's old
        // part where it lies.
        scale_ = scale;
        retired_.add(std::move(rescaled_));  // resized again before the last size's art was all made
        rescaled_ = std::make_unique<RasterJobs>(sprites_.plan(e.assets(), sceneFrames(e), scale), masks_ == MaskPath::cpu,
                                                 true);
        rescaled_->handToPage();
        return;
    }
    // Only scenes with masks need the software path's screen-sized mask buffers: made again when a mask is drawn.
    // The GPU path's small group picture is kept (its pixels would stay in the driver all the same).
    if (masks_ == MaskPath::cpu) dropTargets();
    stampsValid_ = false;
    shown_.valid = false;  // another scene: its textures may take the last one's addresses
    engine_ = &e;
    generation_ = e.sceneGeneration();
    scale_ = scale;
    enteredAt_ = drawCount_;
    const Assets& a = e.assets();
    // Pictures without a display are made whole, as they always were; a window saves the unseen parts.
    const bool crop = art_ == ArtLoading::eager && !view.camera;
    sprites_.cropTo(crop ? &cam : nullptr);
    sprites_.placeFrames(crop ? framePlaces(e) : Engine::FramePlaces{}, false);
    if (!view.prewarm) {
        sprites_.retainOnly(a, {}, scale, collectDropped());
        dropTransformedOf();
        return;
    }
    FrameList wanted = sceneFrames(e);
    for (auto* jobs : {&ahead_, &next_, &rescaled_})
        if (*jobs) {
            sprites_.adopt(**jobs);  // what does not match this scene or scale goes just below
            retired_.add(std::move(*jobs));
        }
    for (auto& [key, jobs] : swapping_) {
        sprites_.adopt(*jobs);
        retired_.add(std::move(jobs));
    }
    swapping_.clear();
    // Only this scene's art stays, and what the last scene showed last of the collections of the scene named as
    // coming next: choices the player made are shown again after a loading screen, by code that scene's file
    // does not name.
    carried_.clear();
    readNext(e);
    if (!e.sceneToPrepare().empty())
        for (auto& [serial, frame] : lastShown_)
            if (nextCollections_.count(frame.first) && sprites_.find(a, frame.first, frame.second, scale))
                carried_.push_back(frame);  // as made (nothing to make for it now)
    lastShown_.clear();
    nextName_.clear();
    stampsValid_ = false;  // textures may be freed here, and their addresses reused
    wanted.insert(wanted.end(), carried_.begin(), carried_.end());
    sprites_.retainOnly(a, wanted, scale, collectDropped());
    // The copies made from art that stays stay too: the first frame of the scene reuses them.
    dropTransformedOf();
#ifdef __GLIBC__
    malloc_trim(0);  // the last scene's art and copies are gone: give their pages back
#endif
    if (art_ == ArtLoading::lazy) return;
    sprites_.prefetch(a, wanted, scale);
    for (Object* o : e.allObjects())
        if (auto* p = o->particles()) sprites_.get(a, p->settings.collection, p->settings.frame, scale, false);
}

std::string_view FrameRenderer::comingNext(Engine& e) {
    return e.pendingScene().empty() ? std::string_view(e.sceneToPrepare()) : e.pendingScene();
}

bool FrameRenderer::readyFor(std::string_view scene) const {
    if (art_ != ArtLoading::eager) return true;
    return scene == nextName_ && !next_ && !rescaled_ && nextScale_ == scale_ && nextView_ == sprites_.view();
}

void FrameRenderer::readNext(Engine& e) {
    const std::string_view name = comingNext(e);
    if (art_ != ArtLoading::eager || name.empty() || name == readName_) return;
    readName_ = name;
    nextPlaces_.clear();
    nextFrames_ = e.framesNamedBy(name, &nextPlaces_);
    nextCollections_.clear();
    for (auto& [c, f] : nextFrames_) nextCollections_.insert(c);
}

void FrameRenderer::prepareNext(Engine& e) {
    const std::string_view name = comingNext(e);
    // While the current scene's art is made again at a new size, its old art is still drawn: nothing goes yet.
    // Nor in the frame a scene is entered in: it has the scene's own art to make (and before the first frame
    // is drawn, that would wait for the next scene's art being asked for).
    if (art_ != ArtLoading::eager || name.empty() || rescaled_ || drawCount_ == enteredAt_) return;
    if (name != nextName_ || scale_ != nextScale_ || sprites_.view() != nextView_) {
        retired_.add(std::move(next_));  // its helpers may be busy: never waited for here
        readNext(e);
        nextName_ = name;
        nextScale_ = scale_;
        nextView_ = sprites_.view();
        const FrameList& frames = nextFrames_;
        sprites_.placeFrames(nextPlaces_, true);
        // Room for the next scene: the art kept from earlier scenes goes unless this scene or the next may show it.
        FrameList both = sceneFrames(e);
        both.insert(both.end(), frames.begin(), frames.end());
        if (name == readName_) both.insert(both.end(), carried_.begin(), carried_.end());
        sprites_.retainOnly(e.assets(), both, scale_, collectDropped());
        dropTransformedOf();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        next_ = std::make_unique<RasterJobs>(sprites_.plan(e.assets(), frames, scale_), masks_ == MaskPath::cpu, true,
                                             name == e.pendingScene());
        next_->handToPage();
    }
}

void FrameRenderer::uploadSome(Engine& e) {
    prepareNext(e);
    // Textures of what is ready, a little each frame: the current scene's art at its new size first, then the
    // next scene's, so that the scene change has little left to do.
    const Uint64 start = SDL_GetPerformanceCounter();
    if (rescaled_ && sprites_.adopt(*rescaled_, kUploadMsPerFrame)) {
        retired_.add(std::move(rescaled_));
        sprites_.keepOnly(scale_, collectDropped());  // every picture is there at the new size
        dropTransformedOf();
    }
    double spent = double(SDL_GetPerformanceCounter() - start) * 1000 / double(SDL_GetPerformanceFrequency());
    if (next_ && spent < kUploadMsPerFrame && sprites_.adopt(*next_, kUploadMsPerFrame - spent)) {
        retired_.add(std::move(next_));
#ifdef __GLIBC__
        malloc_trim(0);  // what rasterising it left free in the heap goes back while two scenes' art is held
#endif
    }
}

std::function<void(SDL_Texture*)> FrameRenderer::collectDropped() {
    return [this](SDL_Texture* t) { dropped_.insert(t); };
}

void FrameRenderer::dropTransformedOf() {
    if (dropped_.empty()) return;
    shown_.valid = false;  // a texture the last frame showed may be gone, and its address taken by another
    for (auto it = transformed_.begin(); it != transformed_.end();) {
        if (!dropped_.count(std::get<0>(it->first))) {
            ++it;
            continue;
        }
        transformedPixels_ -= std::size_t(it->second.w) * std::size_t(it->second.h);
        SDL_DestroyTexture(it->second.texture);
        it = transformed_.erase(it);
    }
    // The kept mask or group picture stays good unless it was drawn from a texture that went (whose address a
    // new one may take): the next scene's art getting ready does not make the group be drawn again.
    if (std::any_of(stamped_.begin(), stamped_.end(), [this](const Stamp& st) { return dropped_.count(st.texture) > 0; }))
        stampsValid_ = false;
    dropped_.clear();
}

bool FrameRenderer::placePart(Item& it, const SpriteCache::Entry& part, float screenW, float screenH, bool mustCover) {
    if (it.angle != 0 || it.flipX || it.flipY) return false;
    const float kx = it.w / float(part.fullW), ky = it.h / float(part.fullH);
    const float left = it.cx - it.w / 2, top = it.cy - it.h / 2;
    float x0 = left + float(part.cropX) * kx, y0 = top + float(part.cropY) * ky;
    float x1 = x0 + float(part.w) * kx, y1 = y0 + float(part.h) * ky;
    if (std::lround(it.w) == part.fullW && std::lround(it.h) == part.fullH) {
        // The whole would be drawn at its own size, on whole pixels (drawItem): the part lands on the very pixels
        // it has in the whole, not a pixel off by rounding a slightly different place.
        x0 = float(std::lround(it.cx - float(part.fullW) / 2) + part.cropX);
        y0 = float(std::lround(it.cy - float(part.fullH) / 2) + part.cropY);
        x1 = x0 + float(part.w);
        y1 = y0 + float(part.h);
    }
    // all of the frame that is on screen must lie within the part that was made
    constexpr float slack = 0.5f;
    if (mustCover && (std::max(left, 0.f) < x0 - slack || std::max(top, 0.f) < y0 - slack ||
                      std::min(left + it.w, screenW) > x1 + slack || std::min(top + it.h, screenH) > y1 + slack))
        return false;
    it.cx = (x0 + x1) / 2;
    it.cy = (y0 + y1) / 2;
    it.w = x1 - x0;
    it.h = y1 - y0;
    return true;
}

const SpriteCache::Entry& FrameRenderer::spriteArt(const Assets& a, std::uint64_t serial, const Sprite& s, float scale,
                                                   const std::pair<std::string, std::string>*& before,
                                                   bool orOtherScale) {
    before = nullptr;
    if (art_ != ArtLoading::eager) return sprites_.get(a, s.collection, s.frame, scale, false, orOtherScale);
    auto [last, first] = lastShown_.try_emplace(serial);
    const bool changed = !first && (last->second.second != s.frame || last->second.first != s.collection);
    // Without helper threads (the browser) it would be made on this thread all the same: at once, then.
    if (changed && kHelperThreads && !sprites_.find(a, s.collection, s.frame, scale)) {
        // A frame the code swapped in, not made yet: made in the background while the sprite shows the frame it
        // showed until now, so that no frame waits for it and none shows the sprite blank.
        const SpriteCache::Entry* shown = sprites_.find(a, last->second.first, last->second.second, scale);
        if (shown && shown->texture) {
            auto jobs = sprites_.plan(a, {{s.collection, s.frame}}, scale);
            if (!jobs.empty() && !swapping_.count(jobs.front()->key)) {
                std::string key = jobs.front()->key;
                swapping_.emplace(key, std::make_unique<RasterJobs>(std::move(jobs), masks_ == MaskPath::cpu));
            }
            before = &last->second;
            return *shown;
        }
    }
    const auto& entry = sprites_.get(a, s.collection, s.frame, scale, false, orOtherScale);
    if (first || changed) last->second = {s.collection, s.frame};
    return entry;
}

void FrameRenderer::collect(Engine& e, const View& view) {
    items_.clear();
    for (auto& [g, v] : maskItems_) v.clear();
    const Camera& cam = view.camera ? *view.camera : e.camera();
    auto included = [&](const Object* o) {
        for (; o; o = o->parent())
            if (view.include(*o)) return true;
        return false;
    };
    const Assets& assets = e.assets();
    const float ppu = cam.pixelsPerUnit();
    const float scale = ppu / 100;
    const float sw = float(cam.screenWidth()), sh = float(cam.screenHeight());
    auto visible = [&](const Item& it) {
        float r = 0.5f * std::sqrt(it.w * it.w + it.h * it.h);
        return it.cx + r >= 0 && it.cx - r <= sw && it.cy + r >= 0 && it.cy - r <= sh;
    };
    auto clampColor = [](Color c) {
        return Color{std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                     std::clamp(c.a, 0.f, 1.f)};
    };
    for (Object* o : e.allObjects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        if (view.include && !included(o)) continue;
        Sprite* s = o->sprite();
        Text* tx = o->text();
        ParticleSystem* ps = o->particles();
        if (!s && !tx && !ps) continue;
        Vec3 wp = o->position();
        Vec3 ws = o->worldScale();
        float rot = o->worldRotation();
        Vec2 c = cam.worldToScreen(wp);
        if (s && !s->frame.empty() && ws.x != 0 && ws.y != 0) {
            const std::pair<std::string, std::string>* before = nullptr;
            const SpriteCache::Entry* art = &spriteArt(assets, o->serial(), *s, scale, before, rescaled_ != nullptr);
            if (art->texture) {
                Vec2 fs = before ? assets.frameSize(before->first, before->second) : assets.frameSize(s->collection, s->frame);
                const float made = art->scale > 0 ? art->scale : scale;
                if (fs.x <= 0 || fs.y <= 0) fs = {float(art->w) / (made * 100), float(art->h) / (made * 100)};
                Item it;
                it.order = s->order;
                it.z = wp.z;
                it.serial = o->serial();
                it.texture = art->texture;
                it.surface = art->surface;
                it.opaque = art->opaque;
                it.stale = made != scale;
                it.cx = c.x;
                it.cy = c.y;
                it.w = fs.x * std::fabs(ws.x) * ppu;
                it.h = fs.y * std::fabs(ws.y) * ppu;
                it.angle = -rot;
                it.flipX = ws.x < 0;
                it.flipY = ws.y < 0;
                it.color = clampColor(s->color);
                it.group = s->group.empty() ? nullptr : &s->group;
                const float hw = fs.x * std::fabs(ws.x) / 2, hh = fs.y * std::fabs(ws.y) / 2;
                it.backdrop = std::fmod(rot, 360.f) == 0 && wp.x - hw <= -Camera::kDesignWidth / 2 &&
                              wp.x + hw >= Camera::kDesignWidth / 2 && wp.y - hh <= -Camera::kDesignHeight / 2 &&
                              wp.y + hh >= Camera::kDesignHeight / 2;
                const std::string& collection = before ? before->first : s->collection;
                const std::string& frame = before ? before->second : s->frame;
                bool placed = art->fullW == 0 || placePart(it, *art, sw, sh);
                // the part for a new screen being made in the background: the old one where it lies meanwhile
                if (!placed && rescaled_ && !sprites_.find(assets, collection, frame, scale))
                    placed = placePart(it, *art, sw, sh, false);
                if (!placed) {
                    // drawn otherwise than the part was made for: the whole frame
                    art = &sprites_.get(assets, collection, frame, scale, false, false, true);
                    if (!art->texture) it.color.a = 0;  // nothing to draw
                    it.texture = art->texture;
                    it.surface = art->surface;
                    it.opaque = art->opaque;
                }
                it.exact = std::fmod(rot, 360.f) == 0 && !it.flipX && !it.flipY && std::fabs(it.w - float(art->w)) < 0.5f &&
                           std::fabs(it.h - float(art->h)) < 0.5f;
                if (!s->mask.empty()) {
                    if (it.color.a > 0) maskItems_[s->mask].push_back(it);
                } else if (it.color.a > 0 && visible(it)) {
                    items_.push_back(it);
                }
            }
        }
        if (tx && ws.x != 0 && ws.y != 0) {
            int w = 0, h = 0;
            int px = int(std::lround(tx->size * ppu * std::fabs(ws.y)));
            SDL_Texture* t = texts_.get(tx->text, px, w, h);
            // A line too long for its room (a long word in another language) is set smaller, not squeezed: the
            // type's widths grow almost in proportion to its size, so a second try at most.
            const float room = tx->maxWidth * ppu * std::fabs(ws.y);
            for (int tries = 0; t && tx->maxWidth > 0 && float(w) > room && px > 1 && tries < 2; ++tries) {
                px = std::max(1, std::min(px - 1, int(std::floor(float(px) * room / float(w)))));
                t = texts_.get(tx->text, px, w, h);
            }
            if (t) {
                Item it;
                it.order = tx->order;
                it.z = wp.z;
                it.serial = o->serial();
                it.sub = 1;
                it.texture = t;
                it.cx = c.x;
                it.cy = c.y;
                it.w = float(w) * std::fabs(ws.x) / std::fabs(ws.y);
                it.h = float(h);
                if (tx->alignLeft) it.cx += it.w / 2;
                it.angle = -rot;
                it.flipX = ws.x < 0;
                it.flipY = ws.y < 0;
                it.color = clampColor(tx->color);
                if (it.color.a > 0 && visible(it)) items_.push_back(it);
            }
        }
        if (ps && !ps->particles.empty()) {
            const auto& st = ps->settings;
            // a missing frame was reported once, when the scene was read
            const auto& entry = sprites_.get(assets, st.collection, st.frame, scale, false, rescaled_ != nullptr);
            if (!entry.texture) continue;
            Vec2 fs = assets.frameSize(st.collection, st.frame);
            if (fs.x <= 0 || fs.y <= 0) fs = {float(entry.w), float(entry.h)};
            float longest = std::max(fs.x, fs.y);
            Color base = clampColor(st.color);
            int sub = 2;
            for (const Particle& p : ps->particles) {
                float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
                float size = st.sizeStart + (st.sizeEnd - st.sizeStart) * t;
                if (size <= 0) continue;
                Item it;
                it.order = st.order;
                it.z = p.pos.z;
                it.serial = o->serial();
                it.sub = sub++;
                it.texture = entry.texture;
                it.surface = entry.surface;
                it.particle = true;
                it.stale = entry.scale > 0 && entry.scale != scale;
                Vec2 pc = cam.worldToScreen(p.pos);
                it.cx = pc.x;
                it.cy = pc.y;
                it.w = fs.x / longest * size * ppu;
                it.h = fs.y / longest * size * ppu;
                it.angle = -p.rot;
                it.color = base;
                if (st.fade) it.color.a *= 1 - t;
                if (it.color.a > 0 && visible(it)) items_.push_back(it);
            }
        }
    }
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;  // farther first
        if (a.serial != b.serial) return a.serial < b.serial;
        return a.sub < b.sub;
    });
}

void FrameRenderer::prepare(Engine& e, float canvasDpi, const View& view) {
    texts_.lookForFontIn(e.assets().roots());
    prewarm(e, view);
    retired_.reap();
    for (auto it = swapping_.begin(); it != swapping_.end();) {
        if (!sprites_.adopt(*it->second, kUploadMsPerFrame)) {
            ++it;
            continue;
        }
        retired_.add(std::move(it->second));
        it = swapping_.erase(it);
    }
    if (view.prewarm) uploadSome(e);
    if (art_ == ArtLoading::lazy && view.prewarm && !view.include) {
        // What this picture shows and is not rasterised yet: on several threads at once.
        FrameList shown;
        for (Object* o : e.allObjects()) {
            if (o->destroyed() || !o->activeInHierarchy()) continue;
            if (Sprite* sp = o->sprite(); sp && !sp->frame.empty() && sp->color.a > 0)
                shown.emplace_back(sp->collection, sp->frame);
            if (ParticleSystem* ps = o->particles(); ps && !ps->particles.empty())
                shown.emplace_back(ps->settings.collection, ps->settings.frame);
        }
        sprites_.prefetch(e.assets(), shown, scale_);
    }
    if (texts_.trim()) shown_.valid = false;  // a new text texture may take a let-go one's address
    ++drawCount_;
    collect(e, view);
    // Off stage only the backdrops show: whatever waits outside the design area stays unseen on any screen shape.
    const Camera& cam = view.camera ? *view.camera : e.camera();
    Vec2 tl = cam.worldToScreen({-Camera::kDesignWidth / 2, Camera::kDesignHeight / 2, 0});
    Vec2 br = cam.worldToScreen({Camera::kDesignWidth / 2, -Camera::kDesignHeight / 2, 0});
    look_.stage = SDL_Rect{int(std::lround(tl.x)), int(std::lround(tl.y)), int(std::lround(br.x - tl.x)),
                           int(std::lround(br.y - tl.y))};
    look_.w = cam.screenWidth();
    look_.h = cam.screenHeight();
    look_.background = e.background();
    look_.overlay.clear();
    look_.canvasW = look_.canvasH = 0;
    look_.dpi = canvasDpi;
    if (view.overlays && !e.overlays().empty()) {
        SDL_GetRendererOutputSize(r_, &look_.canvasW, &look_.canvasH);
        RecordingCanvas canvas(look_.canvasW, look_.canvasH, canvasDpi, look_.overlay);
        for (Overlay* o : std::vector<Overlay*>(e.overlays())) o->draw(canvas);
    }
}

void FrameRenderer::paint(const View& view, const SDL_Rect* within) {
    const Color bg = look_.background;
    SDL_SetRenderDrawColor(r_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    if (within) {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_RenderSetClipRect(r_, within);
        SDL_RenderFillRect(r_, within);
    } else {
        SDL_RenderClear(r_);
    }
    if (masks_ == MaskPath::gpu) chooseFiltering();
    const SDL_Rect screen{0, 0, look_.w, look_.h};
    SDL_Rect onStage = look_.stage;
    const bool stageShows = !within || SDL_IntersectRect(&look_.stage, within, &onStage);
    int clipped = -1;
    auto clip = [&](bool on) {
        if (int(on) == clipped) return;
        clipNow_ = on ? std::optional<SDL_Rect>(onStage) : within ? std::optional<SDL_Rect>(*within) : std::nullopt;
        SDL_RenderSetClipRect(r_, clipNow_ ? &*clipNow_ : nullptr);
        clipped = int(on);
    };
    auto outside = [&](const Item& it) {
        if (!within || it.backdrop) return false;  // a backdrop goes on to the screen's edges
        const SDL_Rect b = bounds(it);
        return !SDL_HasIntersection(&b, within);
    };
    for (std::size_t i = 0; i < items_.size();) {
        const std::string* g = items_[i].group;
        auto m = g ? maskItems_.find(*g) : maskItems_.end();
        if (m == maskItems_.end() || m->second.empty()) {
            if ((items_[i].backdrop || stageShows) && !outside(items_[i])) {
                clip(!items_[i].backdrop);
                drawItem(items_[i], items_[i].texture, items_[i].backdrop && !g ? &screen : nullptr);
            }
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < items_.size() && items_[j].group && *items_[j].group == *g) ++j;
        if (items_[i].backdrop || stageShows) {
            clip(!items_[i].backdrop);
            drawGroupRun(i, j, *g);
        }
        i = j;
    }
    clip(false);
    trimTransformed();
    if (view.overlays && !look_.overlay.empty()) {
        SdlCanvas canvas(r_, texts_, look_.canvasW, look_.canvasH, look_.dpi);
        RecordingCanvas::playBack(look_.overlay, canvas);
    }
    clipNow_.reset();
    if (within) SDL_RenderSetClipRect(r_, nullptr);
}

void FrameRenderer::draw(Engine& e, float canvasDpi, const View& view) {
    prepare(e, canvasDpi, view);
    paint(view);
    if (!view.camera && !view.include && view.overlays) keepShown();
    else shown_.valid = false;
}

}  // namespace eng::sdl
