// What a family trusts the page for, in each engine (tabs from browsers.js): photos still there after the
// browser is closed and opened again, and deleted there too; quiet and still behind another tab, a locked
// screen or a lost focus, going on where it was when back; the console's levels; and the whole playthrough in
// Firefox and WebKit as in Chromium.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {puppeteerTabs, others, sleep} = require('./browsers.js');

const CLOSING = /^\d+ passed, \d+ failed$/;

async function until(what, test, seconds) {
  const t0 = Date.now();
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() - t0 > seconds * 1000) throw new Error(`${what}: not within ${seconds} s`);
    await sleep(100);
  }
}

const gameLines = async (tab) => (await tab.lines()).filter((l) => l[0] === 'log').map((l) => l[1]);

// A session run in the page: its printed lines, once its closing line is there.
async function sessionIn(tab, seconds = 300) {
  await until('the closing line', async () => (await gameLines(tab)).some((l) => CLOSING.test(l)), seconds);
  return gameLines(tab);
}

// The game in play, its first scene on screen.
async function playing(tab) {
  await until('the game', () => tab.eval(() => !!(window.Module && Module.player &&
                                                   UTF8ToString(Module._dollcake_scene(Module.player)) !== '')), 60);
}

// A photo kept is in the gallery after the browser is closed and opened again (WebKit, which keeps no data past
// the browser's life: after a reload), and the corner's delete-all deletes it there too. Three scripts in the
// page, with the player's photos (`photos player`), each started anew on the same profile.
async function photoChecks(engine, base, webDir, record) {
  const dir = path.join(webDir, 'test-photos');
  fs.mkdirSync(dir, {recursive: true});
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-photos-'));
  const steps = ['photos-keep', 'photos-kept', 'photos-deleted'];
  for (const s of steps) fs.copyFileSync(path.join(__dirname, 'fixtures', `${s}.session`), path.join(dir, `${s}.session`));
  let b = null, tab = null;
  const again = engine.keepsStorage ? 'after the browser is closed and opened again' : 'after a reload';
  try {
    b = await engine.start(profile);
    for (const [i, s] of steps.entries()) {
      if (i > 0 && engine.keepsStorage) {
        // closed the moment the script has printed its last line: the photo was stored before "photo kept"
        await b.close();
        b = await engine.start(profile);
        tab = null;
      }
      const url = `${base}index.html?session-url=test-photos/${s}.session`;
      if (tab) await tab.goto(url);  // a new page in the same tab
      else tab = await b.open(url);
      const lines = await sessionIn(tab);
      const closing = lines.find((l) => CLOSING.test(l));
      const what = {'photos-keep': `${engine.name}: a photo is kept in the page`,
                    'photos-kept': `${engine.name}: the photo is in the gallery ${again}; the corner deletes it`,
                    'photos-deleted': `${engine.name}: the deleted photo is gone ${again}`}[s];
      record(what, / 0 failed$/.test(closing), lines.filter((l) => !/^ok /.test(l)).join(' | '));
    }
  } catch (e) {
    record(`${engine.name}: photos ${again}`, false, e.message);
  } finally {
    if (b) await b.close().catch(() => {});
    fs.rmSync(dir, {recursive: true, force: true});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// Behind another tab (or a locked screen, which hides the page the same way) the sound is suspended and game time
// holds; in front again both run on from where they were. `pagehide` (the page put away) does the same; a lost
// focus only makes the game quiet.
async function quietChecks(engine, base, record) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-quiet-'));
  let b = null;
  try {
    b = await engine.start(profile);
    const tab = await b.open(`${base}index.html`);
    await playing(tab);
    await sleep(1000);
    // The first tap lets sound start (on the menu's empty tablecloth).
    await tab.tap(640, 660);
    // Without a sound server (pulseaudio, browsers.js) Firefox finds no sound device on a machine with no
    // sound: its sound never runs, and only game time can be checked there.
    let sounds = true;
    if (b.sounds === false) {
      sounds = await until('sound after a tap', () => tab.eval(() => Module.SDL2.audioContext.state === 'running'), 5)
        .catch(() => false);
    } else {
      await until('sound after a tap', () => tab.eval(() => Module.SDL2.audioContext.state === 'running'), 5);
    }
    const noSound = sounds ? '' : ' (no sound device for this engine here: its sound not checked)';
    await tab.eval(() => {
      window.samples = [];
      setInterval(() => window.samples.push({at: performance.now() / 1000, shown: document.visibilityState,
                                             sound: Module.SDL2.audioContext.state,
                                             time: Module._dollcake_time(Module.player)}), 200);
    });
    await sleep(600);
    const hidden_ = await tab.hide();
    await sleep(3000);
    await hidden_.show();
    await sleep(1500);
    const samples = await tab.eval(() => window.samples);
    const hiddenAt = samples.find((s) => s.shown === 'hidden');
    const hidden = samples.filter((s) => s.shown === 'hidden' && s.at > (hiddenAt ? hiddenAt.at + 0.5 : 0));
    const back = samples.filter((s) => s.shown === 'visible' && hiddenAt && s.at > hiddenAt.at);
    const last = samples[samples.length - 1];
    const held = hidden.length > 0 && Math.max(...hidden.map((s) => s.time)) - Math.min(...hidden.map((s) => s.time)) < 0.05;
    record(`${engine.name}: hidden (${hidden_.how}), the sound is suspended and game time holds`,
           hidden.length > 0 && held && hidden.every((s) => s.sound === 'suspended'),
           hidden.length ? `${hidden.length} samples hidden: ${[...new Set(hidden.map((s) => s.sound))].join(', ')}, game time ` +
               `${hidden[0].time.toFixed(3)} to ${hidden[hidden.length - 1].time.toFixed(3)}${noSound}` : 'the tab was never hidden');
    const firstBack = back[0];
    const resumed = !!(firstBack && (last.sound === 'running' || !sounds) && last.time - hidden[hidden.length - 1].time > 0.5 &&
                       last.time - hidden[hidden.length - 1].time <= last.at - firstBack.at + 0.25);
    record(`${engine.name}: shown again, sound and game time run on from where they were`, resumed,
           firstBack ? `sound ${last.sound}; game time ${hidden.length ? hidden[hidden.length - 1].time.toFixed(3) : '?'} ` +
                       `-> ${last.time.toFixed(3)} over ${(last.at - firstBack.at).toFixed(2)} s shown${noSound}`
                     : 'never back');

    // The page put away and back (its events as a browser sends them).
    const put = await tab.eval(async () => {
      const ctx = Module.SDL2.audioContext;
      const wait = (ms) => new Promise((r) => setTimeout(r, ms));
      const t = () => Module._dollcake_time(Module.player);
      window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: true}));
      await wait(300);
      const a = {sound: ctx.state, time: t()};
      await wait(1000);
      const b = {sound: ctx.state, time: t()};
      window.dispatchEvent(new PageTransitionEvent('pageshow', {persisted: true}));
      await wait(1000);
      return [a, b, {sound: ctx.state, time: t()}];
    });
    record(`${engine.name}: put away (pagehide), the sound is suspended and game time holds until pageshow`,
           put[0].sound === 'suspended' && put[1].time - put[0].time < 0.05 && (put[2].sound === 'running' || !sounds) &&
           put[2].time - put[1].time > 0.5 && put[2].time - put[1].time < 1.3,
           put.map((s) => `${s.sound} at ${s.time.toFixed(3)}`).join(', ') + noSound);

    const focus = await tab.eval(async () => {
      const wait = (ms) => new Promise((r) => setTimeout(r, ms));
      window.dispatchEvent(new FocusEvent('blur'));
      await wait(400);
      const blurred = Module._dollcake_quiet(Module.player);
      window.dispatchEvent(new FocusEvent('focus'));
      await wait(400);
      return [blurred, Module._dollcake_quiet(Module.player)];
    });
    record(`${engine.name}: without the focus the game is quiet, and sounds again with it`,
           focus[0] === 1 && focus[1] === 0, `quiet ${focus[0]}, then ${focus[1]}`);
  } catch (e) {
    record(`${engine.name}: quiet in the background`, false, e.message);
  } finally {
    if (b) await b.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// The game's ordinary lines are the console's log, its errors its errors: a stored preference it cannot read is
// an error line in the next start.
async function consoleChecks(engine, base, record) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-console-'));
  let b = null;
  try {
    b = await engine.start(profile);
    const tab = await b.open(`${base}index.html`);
    await playing(tab);
    await until('the ads started', async () => (await tab.lines()).some((l) => l[1] === 'Ads SDK initialized'), 20);
    const seen = await tab.lines();
    const levelOf = (text) => (seen.find((l) => l[1] === text) || ['none'])[0];
    await tab.eval(() => new Promise((done) => {
      const file = '/prefs/dollcake/prefs.txt';
      const text = FS.analyzePath(file).exists ? FS.readFile(file, {encoding: 'utf8'}) : 'end\n';
      FS.mkdirTree('/prefs/dollcake');
      FS.writeFile(file, text.replace(/^end$/m, 'this is not a preference\nend'));
      Module.onFilesPersisted = done;
      Module.persistFiles();
    }));
    await tab.reload();
    await playing(tab);
    const bad = await until('the error line', async () => (await tab.lines()).find((l) => /^error: stored preferences: line \d+ unreadable/.test(l[1])), 20)
      .catch(() => null);
    record(`${engine.name}: the game's lines are the console's log, its errors its errors`,
           levelOf('first frame on screen') === 'log' && levelOf('Ads SDK initialized') === 'log' && !!bad && bad[0] === 'error',
           `"first frame on screen" ${levelOf('first frame on screen')}, "Ads SDK initialized" ${levelOf('Ads SDK initialized')}, ` +
           `the unreadable preference ${bad ? bad[0] + ': ' + bad[1] : 'not reported'}`);
  } catch (e) {
    record(`${engine.name}: the console's levels`, false, e.message);
  } finally {
    if (b) await b.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// Shipped sessions in the page (one tab, one after the other) print what they print natively.
async function sessionChecks(engine, base, names, native, record) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-session-'));
  let b = null, tab = null;
  try {
    b = await engine.start(profile);
    for (const name of names) {
      try {
        const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-web-native-'));
        const want = native(`sessions/${name}.session`, shots).finally(() => fs.rmSync(shots, {recursive: true, force: true}));
        const t0 = Date.now();
        const url = `${base}index.html?session=${name}`;
        if (tab) await tab.goto(url);
        else tab = await b.open(url);
        const got = await sessionIn(tab, 600);
        const seconds = (Date.now() - t0) / 1000;
        const expected = (await want).lines;
        const same = JSON.stringify(got) === JSON.stringify(expected);
        record(`${engine.name}: session ${name} prints what it prints natively`, same && CLOSING.test(expected[expected.length - 1] || ''),
               same ? `${got[got.length - 1]} (${seconds.toFixed(1)} s)` : `browser:\n  ${got.join('\n  ')}\nnative:\n  ${expected.join('\n  ')}`);
      } catch (e) {
        record(`${engine.name}: session ${name}`, false, e.message);
      }
    }
  } catch (e) {
    record(`${engine.name}: sessions`, false, e.message);
  } finally {
    if (b) await b.close().catch(() => {});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// Chromium (run.js's launch): the checks above. Firefox and WebKit: the whole playthrough and the same checks
// (WEB_ALL_SESSIONS=1: every shipped session there too).
async function run({launch, base, webDir, native, record, only}) {
  const sessions = process.env.WEB_ALL_SESSIONS
    ? fs.readdirSync(path.join(__dirname, '..', '..', 'sessions')).filter((f) => f.endsWith('.session')).sort()
      .map((f) => f.replace(/\.session$/, ''))
    : ['full-playthrough'];
  const chromium = {name: 'Chromium', keepsStorage: true,
                    start: async (profile) => puppeteerTabs(await launch(profile))};
  const engines = [chromium, ...others().map((o) => ({...o, start: o.start, keepsStorage: o.name !== 'WebKit'}))];
  for (const engine of engines) {
    if (only && only !== 'app' && only !== engine.name.toLowerCase()) continue;
    const t0 = Date.now();
    if (engine !== chromium) await sessionChecks(engine, base, sessions, native, record);
    await photoChecks(engine, base, webDir, record);
    await quietChecks(engine, base, record);
    await consoleChecks(engine, base, record);
    console.log(`${engine.name}: ${((Date.now() - t0) / 1000).toFixed(0)} s`);
  }
  const missing = ['Firefox', 'WebKit'].filter((n) => !engines.some((e) => e.name === n));
  if (missing.length) record(`every tablet's engine is here (${missing.join(', ')} missing: bash tools/setup.sh web)`, false);
}

module.exports = {run};
