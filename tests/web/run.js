#!/usr/bin/env node
// The browser build in headless Chromium: the shipped session scripts run inside the page and print exactly
// what they print natively; the canvas pictures match the native ones; and what only a browser can show:
// touch, sound after the first tap, preferences across a reload, the game started with the network off.
//
//   node tests/web/run.js [--only NAME|play|art|app|chromium|firefox|webkit]     (env: WEB_DIR=build-web/web, NATIVE=build/dollcake, CHROMIUM=path)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn, spawnSync, execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const repo = path.resolve(__dirname, '..', '..');
const webDir = path.resolve(process.env.WEB_DIR || path.join(repo, 'build-web', 'web'));
const native = path.resolve(process.env.NATIVE || path.join(repo, 'build', 'dollcake'));
const only = process.argv.includes('--only') ? process.argv[process.argv.indexOf('--only') + 1] : null;
const jobs = Math.max(1, Math.min(4, os.cpus().length - 1));

// Pictures: the canvas (WebGL) against the native software renderer. Edges of scaled art are filtered a little
// differently; a picture passes when the mean difference per channel is small and few pixels differ a lot.
const PICTURE_MEAN_MAX = 4.0;         // of 255, averaged over every channel of every pixel
const PICTURE_FAR_PIXELS_MAX = 0.02;  // share of pixels with a channel more than 48 apart

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'});
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  return null;
}

async function launch(userDataDir) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`,
    // WebGL on the CPU: there is no GPU here.
    '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--autoplay-policy=user-gesture-required', '--window-size=1280,720'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: findChromium(), ignoreDefaultArgs: true, args,
                           defaultViewport: {width: 1280, height: 720}, protocolTimeout: 600000});
}

function startServer() {
  return new Promise((resolve, reject) => {
    const p = spawn(process.execPath, [path.join(repo, 'tools', 'web', 'serve.js'), webDir, '0'],
                    {stdio: ['ignore', 'pipe', 'inherit']});
    p.stdout.setEncoding('utf8');
    p.stdout.once('data', (d) => resolve({proc: p, url: d.trim().split('\n')[0]}));
    p.once('exit', (c) => reject(new Error('the server stopped: ' + c)));
  });
}

// Opens ADDRESS in a new page and collects its console lines until `done(lines)` holds.
async function openPage(browser, address, {done, timeoutMs = 300000, before} = {}) {
  const page = await browser.newPage();
  const lines = [];
  const errors = [];
  const log = [];  // the game's debug log and the browser's own warnings
  // The program's standard output and its debug log come as console.log (its errors as errors): `lines` are the
  // lines of the console's log, `log` every line.
  page.on('console', (m) => (m.type() === 'log' && lines.push(m.text()), log.push(m.text())));
  page.on('pageerror', (e) => errors.push(String(e)));
  if (before) await before(page);
  await page.goto(address, {waitUntil: 'domcontentloaded'});
  if (done) {
    const t0 = Date.now();
    while (!done(lines)) {
      if (errors.length) throw new Error('page error: ' + errors.join('; '));
      if (Date.now() - t0 > timeoutMs) throw new Error('timed out; last lines: ' + lines.slice(-5).join(' | '));
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  return {page, lines, log, errors};
}

const CLOSING = /^\d+ passed, \d+ failed$/;

function runNative(script, shots) {
  return new Promise((resolve) => {
    const p = spawn(native, ['--session', script, '--shots', shots], {cwd: repo, env: {...process.env, SDL_AUDIODRIVER: 'dummy'},
                                                                       stdio: ['ignore', 'pipe', 'ignore']});
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    p.on('exit', (code) => resolve({code, lines: out.split('\n').filter((l) => l !== '')}));
  });
}

// The mean channel difference and the share of far-off pixels between two PNG data addresses, in the page.
async function comparePictures(page, a, b) {
  return page.evaluate(async (a, b) => {
    const load = async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height);
    };
    const [x, y] = [await load(a), await load(b)];
    if (x.width !== y.width || x.height !== y.height) return {size: `${x.width}x${x.height} vs ${y.width}x${y.height}`};
    let sum = 0, far = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) {
        const d = Math.abs(x.data[i + k] - y.data[i + k]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 48) ++far;
    }
    const n = x.data.length / 4;
    return {mean: sum / (n * 3), far: far / n};
  }, a, b);
}

// ---- checks -------------------------------------------------------------------------------------------------

const results = [];
function record(name, ok, detail) {
  results.push({name, ok});
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}

async function sessionChecks(browser, base, worst) {
  const scripts = fs.readdirSync(path.join(repo, 'sessions')).filter((f) => f.endsWith('.session')).sort()
    .map((f) => f.replace(/\.session$/, '')).filter((n) => !only || n === only);
  const queue = scripts.slice();
  async function worker() {
    for (let name; (name = queue.shift());) {
      const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-web-native-'));
      try {
        const nativeRun = runNative(`sessions/${name}.session`, shots);
        const t0 = Date.now();
        const {page, lines} = await openPage(browser, `${base}index.html?session=${name}`,
                                             {done: (l) => l.some((x) => CLOSING.test(x))});
        const seconds = (Date.now() - t0) / 1000;
        const want = (await nativeRun).lines;
        const got = lines;
        const same = JSON.stringify(got) === JSON.stringify(want);
        record(`session ${name} in the browser prints what it prints natively`, same && CLOSING.test(want[want.length - 1] || ''),
               same ? `${got[got.length - 1]} (${seconds.toFixed(1)} s)` : `browser:\n  ${got.join('\n  ')}\nnative:\n  ${want.join('\n  ')}`);
        const pictures = await page.evaluate(() => Module.canvasPictures || {});
        const names = fs.readdirSync(shots).filter((f) => f.endsWith('.png')).sort();
        for (const png of names) {
          const nativePng = 'data:image/png;base64,' + fs.readFileSync(path.join(shots, png)).toString('base64');
          if (!pictures[png]) {
            record(`canvas picture ${name}/${png}`, false, 'the browser drew none');
            continue;
          }
          const d = await comparePictures(page, pictures[png], nativePng);
          const ok = d.mean !== undefined && d.mean <= PICTURE_MEAN_MAX && d.far <= PICTURE_FAR_PIXELS_MAX;
          if (d.mean !== undefined && (!worst.mean || d.mean > worst.mean.mean)) worst.mean = {...d, png: `${name}/${png}`};
          if (d.far !== undefined && (!worst.far || d.far > worst.far.far)) worst.far = {...d, png: `${name}/${png}`};
          if (!ok || process.env.VERBOSE)
            record(`canvas picture ${name}/${png} matches the native one`, ok,
                   d.size || `mean ${d.mean.toFixed(2)}, far ${(100 * d.far).toFixed(2)} %`);
          else results.push({name: png, ok: true});
          if (!ok && process.env.KEEP_PICTURES) {
            fs.writeFileSync(path.join(shots, 'browser-' + png), Buffer.from(pictures[png].split(',')[1], 'base64'));
            console.log('  kept in ' + shots);
          }
        }
        await page.close();
      } catch (e) {
        record(`session ${name} in the browser`, false, e.message);
      } finally {
        if (!process.env.KEEP_PICTURES) fs.rmSync(shots, {recursive: true, force: true});
      }
    }
  }
  await Promise.all(Array.from({length: jobs}, worker));
}

async function sessionUrlCheck(browser, base) {
  // A script fetched from the same site, relative to the page; one from elsewhere is refused.
  const dir = path.join(webDir, 'test-fixtures');
  fs.mkdirSync(dir, {recursive: true});
  fs.copyFileSync(path.join(__dirname, 'fixtures', 'splash-by-url.session'), path.join(dir, 'splash-by-url.session'));
  try {
    const {page, lines} = await openPage(browser, `${base}index.html?session-url=test-fixtures/splash-by-url.session`,
                                         {done: (l) => l.some((x) => CLOSING.test(x))});
    const failure = '/fetched/splash-by-url.session:5: expected scene MainMenu, got scene Splash';
    record('a session fetched by address runs', lines.includes(failure) && lines[lines.length - 1] === '2 passed, 1 failed',
           lines.join(' | '));
    await page.close();
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  const other = await openPage(browser, `${base}index.html?session-url=http://192.0.2.1/x.session`,
                               {done: (l) => l.some((x) => /must come from this site/.test(x)), timeoutMs: 20000});
  record('a session from another site is refused', true);
  await other.page.close();
}

async function offlineChecks(browser, base) {
  // First visit: the service worker caches every file. Then with the network off the game still starts; the
  // ads see no network and stay off, and start once it is back.
  const first = await openPage(browser, `${base}index.html?session=shell-splash`,
                               {done: (l) => l.some((x) => CLOSING.test(x))});
  await first.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
  });
  const cdp = await first.page.createCDPSession();
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  record('the page can be installed', installabilityErrors.length === 0, JSON.stringify(installabilityErrors));
  await first.page.close();

  const page = await browser.newPage();
  const log = [], lines = [];
  page.on('console', (m) => (m.type() === 'log' && lines.push(m.text()), log.push(m.text())));
  const fromWorker = [];
  page.on('requestfinished', (r) => r.response() && r.response().fromServiceWorker() && fromWorker.push(r.url()));
  const scene = () => page.evaluate(() => (window.Module && Module.player ? UTF8ToString(Module._dollcake_scene(Module.player)) : ''));
  const wait = async (test, seconds) => {
    for (const t0 = Date.now(); Date.now() - t0 < seconds * 1000; await new Promise((r) => setTimeout(r, 100)))
      if (await test()) return true;
    return false;
  };
  try {
    await page.setOfflineMode(true);
    await page.goto(base, {waitUntil: 'domcontentloaded'});  // the folder's address opens the page too
    const menu = await wait(async () => (await scene()) === 'MainMenu', 30);
    await new Promise((r) => setTimeout(r, 2000));
    const adsStarted = () => log.includes('Ads SDK initialized');
    record('with the network off the game starts from the service worker', menu && fromWorker.length >= 4,
           `menu ${menu}, ${fromWorker.length} files from the worker`);
    record('with the network off the ads stay off', menu && !adsStarted() && !(await page.evaluate(() => navigator.onLine)),
           log.filter((l) => /Ads|Ad /.test(l)).join(' | '));
    await page.setOfflineMode(false);
    record('back online the ads start', await wait(async () => adsStarted(), 15), '');
    await page.setOfflineMode(true);
    lines.length = 0;
    await page.goto(`${base}index.html?session=shell-splash`, {waitUntil: 'domcontentloaded'});
    await wait(async () => lines.some((x) => CLOSING.test(x)), 60);
    // The same closing line as natively (not a fixed count: the script grows with the splash).
    const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-web-native-'));
    const want = (await runNative('sessions/shell-splash.session', shots)).lines;
    fs.rmSync(shots, {recursive: true, force: true});
    const closing = want[want.length - 1] || '';
    record('with the network off a session runs', CLOSING.test(closing) && closing.endsWith(' 0 failed') &&
           lines.includes(closing), `${lines.join(' | ')} (natively: ${closing})`);
  } finally {
    await page.setOfflineMode(false);
    await page.close();
  }
}

// The grown-ups' words are in the first of the reader's languages (navigator.languages) that the game has.
async function languageCheck(browser, base) {
  const {page} = await openPage(browser, `${base}index.html`, {
    before: (p) => p.evaluateOnNewDocument(() =>
      Object.defineProperty(navigator, 'languages', {get: () => ['sv-SE', 'fr-FR', 'en']})),
  });
  try {
    let lang = '';
    for (const t0 = Date.now(); !lang && Date.now() - t0 < 60000;) {
      await new Promise((r) => setTimeout(r, 100));
      lang = await page.evaluate(() => (Module.player ? UTF8ToString(Module._dollcake_language(Module.player)) : ''));
    }
    record('the grown-ups\' words follow the reader\'s languages (sv-SE, fr-FR, en: French)', lang === 'fr', lang);
  } finally {
    await page.close();
  }
}

// The game as a child plays it in the page, by touch: sound after the first tap, Play, the ad closed, a drag in
// Scene One, the browser's back gesture, and the preferences still there after a reload.
async function playChecks(browser, base) {
  const {page, log} = await openPage(browser, `${base}index.html`, {
    before: (p) => p.setViewport({width: 1280, height: 720, hasTouch: true}),
  });
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const scene = () => page.evaluate(() => (Module.player ? UTF8ToString(Module._dollcake_scene(Module.player)) : ''));
  const where = (name) => page.evaluate((name) => {
    const at = (axis) => Module.ccall('dollcake_object_screen', 'number', ['number', 'string', 'number'],
                                      [Module.player, name, axis]) / devicePixelRatio;
    return Module.player ? {x: at(0), y: at(1)} : {x: NaN, y: NaN};
  }, name);
  const until = async (what, test, seconds) => {
    const t0 = Date.now();
    for (;;) {
      const v = await test();
      if (v) return v;
      if (Date.now() - t0 > seconds * 1000) throw new Error(`${what}: not within ${seconds} s (scene ${await scene()})`);
      await sleep(100);
    }
  };
  const audioState = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  const prefsText = () => page.evaluate(() => {
    try {
      return FS.readFile('/prefs/dollcake/prefs.txt', {encoding: 'utf8'});
    } catch (e) {
      return '';
    }
  });
  // World point of the 1280x720 design screen -> page pixels.
  const screenOf = (x, y) => ({x: 640 + 100 * x, y: 360 - 100 * y});

  try {
    // The splash's jingle is decoded only after the first frame is on screen: it still sounds.
    const jingle = await until('the splash jingle', async () => page.evaluate(() => (Module.player
      ? Module.ccall('dollcake_sounding', 'number', ['number', 'string'], [Module.player, 'Splash_S']) : 0) === 1),
    5).catch((e) => e.message);
    record('the splash plays its jingle', jingle === true, jingle);
    // The first scene's pictures, as the build named them, are files of the page's data, and those read ahead
    // (while the program compiled) are then asked for by the game under the same names: none is left waiting.
    const ahead = await page.evaluate(() => {
      const named = Module.gameFiles.firstPictures;
      return {named, missing: named.filter((f) => !FS.analyzePath(f).exists), ...Module.svgPictures.readAheadOf()};
    });
    record('the page reads the first scene\'s pictures ahead under the names the game asks for',
           ahead.named.length > 0 && !ahead.missing.length && !ahead.waiting.length &&
           ahead.read.every((f) => ahead.named.includes(f)), JSON.stringify(ahead));
    await until('the menu', async () => (await scene()) === 'MainMenu', 30);
    await sleep(1600);  // the Play button has grown in
    // One tap is one press: no mouse press made from a touch, by the browser or by the library, reaches the game
    // beside the finger's own; a mouse click is one mouse press. On the menu's empty tablecloth.
    const presses = () => page.evaluate(() => [Module._dollcake_presses(Module.player, 1),
                                               Module._dollcake_presses(Module.player, 0)]);
    const cdp = await page.createCDPSession();
    const fingers = async (points) => {
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: points});
      await sleep(80);
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    };
    for (const [what, act, want] of [
      ['a touch', () => page.touchscreen.tap(640, 660), [1, 0]],
      ['two fingers together', () => fingers([{x: 560, y: 660, id: 1}, {x: 720, y: 660, id: 2}]), [2, 0]],
      ['a mouse click', () => page.mouse.click(640, 660), [0, 1]],
    ]) {
      const before = await presses();
      await act();
      await sleep(400);
      const got = (await presses()).map((n, i) => n - before[i]);
      record(`${what} is ${want[0] || want[1]} press${(want[0] || want[1]) > 1 ? 'es' : ''} of ${want[0] ? 'a finger' : 'the mouse'}`,
             got[0] === want[0] && got[1] === want[1], `touch presses ${got[0]}, mouse presses ${got[1]}`);
    }

    // A browser keeps sound stopped until the first gesture (headless Chromium does not): stop it as a tablet
    // would, so that the tap has to start it.
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    const play = await where('Play');
    await page.touchscreen.tap(play.x, play.y);
    await until('the loading screen after a tap on Play', async () => (await scene()) === 'LoadingScreen', 3);
    record('a touch on Play starts the game', true);
    record('sound is running after the first tap', (await audioState()) === 'running', await audioState());
    record('the first tap asks for full screen', await page.evaluate(() => !!document.fullscreenElement));
    // Every other visit to the loading screen shows a full-screen ad: the close button is at the top right.
    await sleep(1500);
    await page.touchscreen.tap(1240, 40);
    await until('Scene One', async () => (await scene()) === 'Scene1', 15);
    await sleep(5000);  // the ingredients land, and the water bottle takes the finger
    const from = await where('Water_Bottle');
    const to = screenOf(-1.0, 0.3);
    await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= 12; ++i) {
      await page.touchscreen.touchMove(from.x + (to.x - from.x) * i / 12, from.y + (to.y - from.y) * i / 12);
      await sleep(30);
    }
    await page.touchscreen.touchEnd();
    // Dropped in the bowl, the bottle pours and is gone; let go anywhere else it would fly back.
    const poured = await until('the water poured', async () => {
      const p = await where('Water_Bottle');
      return p.x === null || Number.isNaN(p.x) ? 'gone' : null;  // NaN arrives as null
    }, 10).catch((e) => e.message);
    record('a touch drag pours the water into the bowl', poured === 'gone', poured);
    const soundErrors = log.filter((l) => /sound clip|no sound/.test(l));
    record('every sound so far decodes in the page', soundErrors.length === 0, soundErrors.join(' | '));
    const still = await page.evaluate(() => ({scroll: scrollX + scrollY, zoom: visualViewport.scale,
                                               selected: String(getSelection())}));
    record('a drag neither scrolls, zooms nor selects', still.scroll === 0 && still.zoom === 1 && still.selected === '',
           JSON.stringify(still));

    await page.evaluate(() => history.back());
    await until('the menu after the back gesture', async () => (await scene()) === 'MainMenu', 3)
      .then(() => record('the browser\'s back gesture is the back key', true),
            (e) => record('the browser\'s back gesture is the back key', false, e.message));

    await sleep(1600);  // the menu's buttons have grown in
    // Escape is the back key too: on the menu it brings the exit dialog (in the middle), a mouse click on its X
    // takes it away.
    const dialogShown = async () => Math.abs((await where('ExitDialog')).x - 640) < 1;
    await page.keyboard.press('Escape');
    const opened = await until('the exit dialog', dialogShown, 3).then(() => true, () => false);
    const x = await where('XBtn');
    await page.mouse.click(x.x, x.y);
    const closed = await until('the exit dialog gone', async () => !(await dialogShown()), 3).then(() => true, () => false);
    record('Escape is the back key, a mouse click is a press', opened && closed, `dialog opened ${opened}, closed ${closed}`);
    // A grown-up turns the gate off (the setting the grown-ups' corner keeps): written to the page's storage,
    // it must be there after a reload, with what the game stored itself, and in effect.
    const before = await prefsText();
    await page.evaluate(() => new Promise((done) => {
      const text = FS.readFile('/prefs/dollcake/prefs.txt', {encoding: 'utf8'}).replace(/^end$/m, 'parentalGate=0\nend');
      FS.writeFile('/prefs/dollcake/prefs.txt', text);
      Module.onFilesPersisted = done;
      Module.persistFiles();
    }));
    await page.reload({waitUntil: 'domcontentloaded'});
    await until('the game after a reload', async () => (await scene()) !== '', 30);
    const after = await prefsText();
    record('preferences survive a reload', /^ads=\d+$/m.test(before) && after.includes(before.match(/^ads=\d+$/m)[0]) &&
           /^parentalGate=0$/m.test(after), `before ${JSON.stringify(before)}, after ${JSON.stringify(after)}`);

    // Its Yes opens the store page in a new tab (recorded here, not visited).
    await until('the menu after the reload', async () => (await scene()) === 'MainMenu', 30);
    await sleep(1600);
    await page.keyboard.press('Escape');
    await until('the exit dialog again', dialogShown, 3);
    await page.evaluate(() => {
      window.open = (address, target) => {
        window.openedLinks = (window.openedLinks || []).concat([[address, target]]);
        return null;
      };
    });
    const yes = await where('YesBtn');
    await page.mouse.click(yes.x, yes.y);
    const links = await until('a link out', () => page.evaluate(() => window.openedLinks), 3).catch(() => []);
    record('a link out opens in a new tab', links.length === 1 && /^https:\/\/.*store/.test(links[0][0]) &&
           links[0][1] === '_blank', JSON.stringify(links));
  } catch (e) {
    record('playing in the page', false, e.message);
  } finally {
    await page.close();
  }
}

// In play the page's own SVG renderer draws the art (web/pre.js): every picture must come out as the game's own
// rasteriser draws it, at the art's own size. Compared with colour weighted by coverage, so that the colour of
// nothing does not count.
// A stored-preferences read that fails (the storage still held by the page before) must never end with the
// defaults written over what was stored. After playChecks, the stored file says parentalGate=0.
async function unreadableStorageChecks(browser, base) {
  const stored = async (page) => page.evaluate(() => {
    try {
      return FS.readFile('/prefs/dollcake/prefs.txt', {encoding: 'utf8'});
    } catch (e) {
      return '';
    }
  });
  const started = (page) => page.evaluate(() => !!Module.player);
  // Opening the browser's storage fails `fails` times while the game has not started (Infinity: every time).
  const cases = [{what: 'a read that fails twice is tried again', fails: 2, readsStored: true},
                 {what: 'storage that cannot be read is not written over', fails: Infinity, readsStored: false}];
  for (const c of cases) {
    const {page} = await openPage(browser, `${base}index.html`, {
      before: (p) => p.evaluateOnNewDocument((fails) => {
        const open = IDBFactory.prototype.open;
        let left = fails === null ? Infinity : fails;
        IDBFactory.prototype.open = function (...args) {
          if (!(window.Module && Module.player) && left-- > 0) throw new DOMException('held by the test', 'InvalidStateError');
          return open.apply(this, args);
        };
      }, Number.isFinite(c.fails) ? c.fails : null),
    });
    let ok = false, detail = '';
    try {
      const t0 = Date.now();
      while (!(await started(page)) && Date.now() - t0 < 30000) await new Promise((r) => setTimeout(r, 100));
      const seen = await stored(page);
      // The game writes its files through after any change of a setting: as it would now.
      await page.evaluate(() => Module.persistFiles());
      await new Promise((r) => setTimeout(r, 1500));
      detail = `read ${JSON.stringify(seen)}`;
      ok = /^parentalGate=0$/m.test(seen) === c.readsStored;
    } finally {
      await page.close();
    }
    // Whatever that page did, the stored file still holds the grown-up's setting.
    const {page: next} = await openPage(browser, `${base}index.html`);
    try {
      const t0 = Date.now();
      while (!(await started(next)) && Date.now() - t0 < 30000) await new Promise((r) => setTimeout(r, 100));
      const after = await stored(next);
      detail += `, then stored ${JSON.stringify(after)}`;
      ok = ok && /^parentalGate=0$/m.test(after);
    } finally {
      await next.close();
    }
    record(c.what, ok, detail);
  }
}

async function rasteriserCheck(browser, base) {
  const {page} = await openPage(browser, `${base}index.html?session=shell-splash`, {done: (l) => l.some((x) => CLOSING.test(x))});
  try {
    const r = await page.evaluate(async () => {
      const files = [];
      const walk = (dir) => {
        for (const n of FS.readdir(dir)) {
          const p = `${dir}/${n}`;
          if (n === '.' || n === '..') continue;
          if (FS.isDir(FS.stat(p).mode)) walk(p);
          else if (p.endsWith('.svg')) files.push(p);
        }
      };
      walk('/dollcake/assets/sprites');
      const worst = {mean: {v: -1}, far: {v: -1}};
      const parts = [];
      let compared = 0;
      for (const file of files) {
        const tag = (FS.readFile(file, {encoding: 'utf8'}).match(/<svg[^>]*>/) || [''])[0];
        const size = (a) => Math.round(Number((tag.match(new RegExp(`\\s${a}="([0-9.]+)`)) || [0, 0])[1]));
        const w = size('width'), h = size('height');
        if (!w || !h) continue;
        const id = Module.svgPictures.start(file, w, h);
        while (Module.svgPictures.state(id) === 0) await new Promise((done) => setTimeout(done, 5));
        if (Module.svgPictures.state(id) < 0) return {error: `the page cannot draw ${file}`};
        const a = Module._malloc(w * h * 4);
        Module.svgPictures.take(id, a, w * 4);
        Module.svgPictures.forget(id);
        if (w >= 1000 && h >= 500) {
          // A backdrop: the part of it a screen shows, drawn by the page, is that part of the whole.
          const x0 = Math.floor(w / 6), y0 = Math.floor(h / 5), cw = Math.floor(w / 2), ch = Math.floor(h / 2);
          const pid = Module.svgPictures.start(file, w, h, x0, y0, cw, ch);
          while (Module.svgPictures.state(pid) === 0) await new Promise((done) => setTimeout(done, 5));
          if (Module.svgPictures.state(pid) < 0) return {error: `the page cannot draw a part of ${file}`};
          const q = Module._malloc(cw * ch * 4);
          Module.svgPictures.take(pid, q, cw * 4);
          Module.svgPictures.forget(pid);
          // Pixels more than a filtering step off, against that part of the whole and against it a pixel aside.
          const offBy = (dx) => {
            let off = 0;
            for (let y = 0; y < ch; ++y)
              for (let x = 0; x < cw; ++x) {
                const i = q + (y * cw + x) * 4, k = a + ((y + y0) * w + x + x0 + dx) * 4;
                for (let c = 0; c < 4; ++c)
                  if (Math.abs(HEAPU8[i + c] - HEAPU8[k + c]) > 8) {
                    ++off;
                    break;
                  }
              }
            return off / (cw * ch);
          };
          parts.push({file, share: offBy(0), aside: offBy(1)});
          Module._free(q);
        }
        const b = Module.ccall('eng_rasterise', 'number', ['string', 'number', 'number'], [file, w, h]);
        if (!b) return {error: `the game cannot draw ${file}`};
        let sum = 0, far = 0;
        for (let i = 0; i < w * h * 4; i += 4) {
          const x = HEAPU8.subarray(a + i, a + i + 4), y = HEAPU8.subarray(b + i, b + i + 4);
          let most = Math.abs(x[3] - y[3]);
          sum += most;
          for (let k = 0; k < 3; ++k) {
            const d = Math.abs(x[k] * x[3] - y[k] * y[3]) / 255;
            sum += d;
            most = Math.max(most, d);
          }
          if (most > 48) ++far;
        }
        Module._free(a);
        Module._free(b);
        const mean = sum / (w * h * 4), share = far / (w * h);
        if (mean > worst.mean.v) worst.mean = {v: mean, file};
        if (share > worst.far.v) worst.far = {v: share, file};
        ++compared;
      }
      return {compared, worst, parts};
    });
    if (r.error) {
      record('the page draws every picture as the game does', false, r.error);
      return;
    }
    const {mean, far} = r.worst;
    record('the page draws every picture as the game does', r.compared > 100 && mean.v <= PICTURE_MEAN_MAX && far.v <= PICTURE_FAR_PIXELS_MAX,
           `${r.compared} pictures; largest mean difference ${mean.v.toFixed(2)} (${mean.file}), most far-off pixels ` +
           `${(100 * far.v).toFixed(2)} % (${far.file})`);
    const part = r.parts.reduce((m, p) => (p.share > m.share ? p : m), {share: -1});
    const aside = r.parts.reduce((m, p) => (p.aside > m.aside ? p : m), {aside: -1});
    record('the page draws the seen part of a backdrop as that part of the whole', r.parts.length > 0 && part.share <= 0.005,
           `${r.parts.length} backdrops; most pixels off ${(100 * part.share).toFixed(3)} % (${part.file}); a pixel ` +
           `aside, up to ${(100 * aside.aside).toFixed(2)} % (${aside.file})`);
  } finally {
    await page.close();
  }
}

(async () => {
  if (!fs.existsSync(path.join(webDir, 'dollcake.wasm'))) {
    console.error(`no browser build in ${webDir} (bash tools/web.sh --build-only)`);
    process.exit(2);
  }
  if (!fs.existsSync(native)) {
    console.error(`no native build at ${native} (the browser's lines are checked against it)`);
    process.exit(2);
  }
  if (!findChromium()) {
    console.error('no Chromium on PATH');
    process.exit(2);
  }
  const server = await startServer();
  const base = server.url;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-chromium-'));
  let browser;
  const worst = {};
  try {
    browser = await launch(userDataDir);
    await sessionChecks(browser, base, worst);
    if (!only || only === 'play') {
      await playChecks(browser, base);
      await languageCheck(browser, base);
      await unreadableStorageChecks(browser, base);
    }
    if (!only || only === 'art') await rasteriserCheck(browser, base);
    if (!only || only === 'page') await require('./page')(browser, base, {record, repo, webDir});
    if (!only) {
      await sessionUrlCheck(browser, base);
      await offlineChecks(browser, base);
    }
    // Photos across a restart, quiet in the background, the console's levels; Firefox and WebKit too (app.js).
    if (!only || ['app', 'chromium', 'firefox', 'webkit'].includes(only))
      await require('./app.js').run({launch, base, webDir, record, only, native: runNative});
  } catch (e) {
    record('browser test', false, e.stack || String(e));
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.proc.kill();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  }
  if (worst.mean) console.log(`pictures: largest mean difference ${worst.mean.mean.toFixed(2)} of 255 (${worst.mean.png}, ` +
                              `${(100 * worst.mean.far).toFixed(2)} % far-off pixels); most far-off pixels ` +
                              `${(100 * worst.far.far).toFixed(2)} % (${worst.far.png})`);
  const failed = results.filter((r) => !r.ok).length;
  console.log(`web: ${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
