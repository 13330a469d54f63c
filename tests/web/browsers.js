// The three engines a tablet may run the page in, behind one small interface the checks of app.js use:
// Chromium and Firefox ESR through puppeteer-core (Firefox over WebDriver BiDi, which it has built in), and
// WebKitGTK's MiniBrowser (the engine family of the iPad's browser) through WebKitWebDriver, spoken to here as
// plain WebDriver over HTTP. A browser is started on a profile folder (`sounds: false` on it: its sound cannot run
// on this machine); `open` gives a tab:
//   tab.eval(fn, ...args)   fn run in the page (it may return a promise), its JSON-able result
//   tab.lines()             the game's console lines so far, [level, text] (level: log, warn, error)
//   tab.front()             puts the tab in front of the others
//   tab.tap(x, y)           a click of the mouse at that point of the page (a gesture: sound may start)
//   tab.goto(url), tab.reload(), tab.close()
//   tab.hide()              hides the page as a tablet does when another app or tab comes in front, or the screen
//                           locks; resolves to {how, show()}
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const {spawn, spawnSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function onPath(name) {
  const r = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'});
  return r.status === 0 && r.stdout.trim() ? r.stdout.trim() : null;
}

function puppeteerTabs(browser) {
  const tabs = {
    async open(url) {
      const page = await browser.newPage();
      const lines = [];
      page.on('console', (m) => lines.push([m.type() === 'warning' ? 'warn' : m.type(), m.text()]));
      page.on('pageerror', (e) => lines.push(['pageerror', String(e)]));
      await page.goto(url, {waitUntil: 'domcontentloaded'});
      return {
        eval: (fn, ...args) => page.evaluate(fn, ...args),
        lines: async () => lines.slice(),
        front: () => page.bringToFront(),
        tap: (x, y) => page.mouse.click(x, y),
        hide: async () => {
          const other = await tabs.open('about:blank');
          await other.front();
          return {how: 'another tab in front', show: async () => {
            await page.bringToFront();
            await other.close();
          }};
        },
        goto: async (to) => {
          lines.length = 0;
          await page.goto(to, {waitUntil: 'domcontentloaded'});
        },
        reload: async () => {
          lines.length = 0;
          await page.reload({waitUntil: 'domcontentloaded'});
        },
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
  return tabs;
}

// A sound server of our own with a sink that plays to nothing: without one Firefox finds no sound device on a
// machine with no sound, and its sound never runs. Stopped with the browser.
async function soundServer(profile) {
  if (!onPath('pulseaudio')) return {env: {}, stop() {}};
  const dir = path.join(profile, 'sound');
  fs.mkdirSync(dir, {recursive: true});
  const socket = path.join(dir, 'native');
  const p = spawn('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '-n', '--disable-shm=yes',
                                 '--load=module-null-sink', `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`],
                  {stdio: 'ignore', env: {...process.env, HOME: dir, XDG_RUNTIME_DIR: dir}});
  for (let i = 0; i < 50 && !fs.existsSync(socket) && p.exitCode === null; ++i) await sleep(100);
  return {env: fs.existsSync(socket) ? {PULSE_SERVER: 'unix:' + socket} : {}, stop: () => p.kill()};
}

// Firefox ESR, headless, on its own profile.
async function firefox(profile) {
  const sound = await soundServer(profile);
  const browser = await puppeteer.launch({
    env: {...process.env, ...sound.env},
    browser: 'firefox', executablePath: onPath('firefox-esr') || onPath('firefox'), headless: true, userDataDir: profile,
    defaultViewport: {width: 1280, height: 720},
    args: ['--width=1280', '--height=720'], protocolTimeout: 600000,
    // Nothing outside the page's own loopback server: no portal or connectivity probes, no region look-up.
    extraPrefsFirefox: {'app.update.enabled': false, 'network.captive-portal-service.enabled': false,
                        'network.connectivity-service.enabled': false, 'network.dns.disablePrefetch': true,
                        'browser.region.network.url': '', 'browser.region.update.enabled': false,
                        'toolkit.telemetry.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false},
  });
  const tabs = puppeteerTabs(browser);
  return {name: 'Firefox', keepsStorage: true, sounds: !!sound.env.PULSE_SERVER, ...tabs, close: async () => {
    await tabs.close();
    sound.stop();
  }};
}

// ---- WebKitGTK through WebKitWebDriver ------------------------------------------------------------------------

const miniBrowser = () => ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                           '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser'].find((f) => fs.existsSync(f));

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

function request(port, method, path, body) {
  return new Promise((resolve, reject) => {
    const data = method === 'GET' ? null : Buffer.from(JSON.stringify(body === undefined ? {} : body));
    const req = http.request({host: '127.0.0.1', port, method, path,
                              headers: data ? {'Content-Type': 'application/json', 'Content-Length': data.length} : {}},
                             (res) => {
                               let text = '';
                               res.setEncoding('utf8');
                               res.on('data', (d) => (text += d));
                               res.on('end', () => {
                                 let v;
                                 try {
                                   v = JSON.parse(text);
                                 } catch (e) {
                                   return reject(new Error(`WebDriver ${method} ${path}: ${text.slice(0, 200)}`));
                                 }
                                 if (v.value && v.value.error) reject(new Error(`WebDriver ${method} ${path}: ${v.value.error}: ${v.value.message}`));
                                 else resolve(v.value);
                               });
                             });
    req.on('error', reject);
    req.setTimeout(600000, () => req.destroy(new Error(`WebDriver ${method} ${path}: no answer`)));
    req.end(data);
  });
}

// An X display for WebKitGTK: the one there is, or an Xvfb of our own (stopped with the browser).
async function display() {
  if (process.env.DISPLAY) return {name: process.env.DISPLAY, stop() {}};
  const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x720x24', '-nolisten', 'tcp'],
                  {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const number = await new Promise((resolve, reject) => {
    let out = '';
    x.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    x.once('exit', (c) => reject(new Error('Xvfb stopped: ' + c)));
  });
  return {name: ':' + number, stop: () => x.kill()};
}

// WebKit's automation mode keeps no website data once the browser is closed: its storage lasts for the
// browser's life (a reload, another tab), which is what the checks then use.
async function webkit() {
  const x = await display();
  const port = await freePort();
  const driver = spawn(onPath('WebKitWebDriver'), [`--port=${port}`], {stdio: ['ignore', 'ignore', 'pipe'],
                                                                           env: {...process.env, DISPLAY: x.name}});
  let driverErr = '';
  driver.stderr.on('data', (d) => (driverErr = (driverErr + d).slice(-2000)));
  const stop = () => {
    driver.kill();
    x.stop();
  };
  try {
    for (let i = 0; ; ++i) {
      try {
        await request(port, 'GET', '/status');
        break;
      } catch (e) {
        if (i > 100) throw new Error('WebKitWebDriver does not answer: ' + driverErr);
        await sleep(100);
      }
    }
    const session = await request(port, 'POST', '/session', {capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary: miniBrowser(), args: ['--automation']},
    }}});
    const id = session.sessionId;
    const wd = (method, path, body) => request(port, method, `/session/${id}${path}`, body);
    await wd('POST', '/window/rect', {width: 1280, height: 720});
    let first = (await wd('GET', '/window/handles'))[0];
    let current = first;
    const to = async (handle) => {
      if (current !== handle) await wd('POST', '/window', {handle});
      current = handle;
    };
    return {
      name: 'WebKit', keepsStorage: false, sounds: true,
      async open(url) {
        let handle = first;
        first = null;  // the window the browser opened with is the first tab
        if (!handle) handle = (await wd('POST', '/window/new', {type: 'tab'})).handle;
        await to(handle);
        await wd('POST', '/url', {url});
        const evaluate = async (fn, ...args) => {
          await to(handle);
          const r = await wd('POST', '/execute/async', {
            script: `const done = arguments[arguments.length - 1];
                     Promise.resolve().then(() => (${fn}).apply(null, Array.from(arguments).slice(0, -1)))
                       .then((v) => done({v: v === undefined ? null : v}), (e) => done({e: String(e && e.stack || e)}));`,
            args});
          if (r && r.e) throw new Error('in the page: ' + r.e);
          return r ? r.v : r;
        };
        return {
          eval: evaluate,
          lines: () => evaluate(() => (window.Module && Module.recentLines ? Module.recentLines.slice() : [])),
          front: () => to(handle),
          tap: async (x, y) => {
            await to(handle);
            await wd('POST', '/actions', {actions: [{type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'},
              actions: [{type: 'pointerMove', x, y, origin: 'viewport'}, {type: 'pointerDown', button: 0},
                        {type: 'pause', duration: 50}, {type: 'pointerUp', button: 0}]}]});
          },
          // Tabs of this browser under its driver stay shown whichever is in front: its window is minimised.
          hide: async () => {
            await to(handle);
            await wd('POST', '/window/minimize');
            return {how: 'the window minimised', show: async () => {
              await to(handle);
              await wd('POST', '/window/rect', {width: 1280, height: 720});
            }};
          },
          goto: async (to2) => {
            await to(handle);
            await wd('POST', '/url', {url: to2});
          },
          reload: async () => {
            await to(handle);
            await wd('POST', '/refresh');
          },
          close: async () => {
            await to(handle);
            await wd('DELETE', '/window');
            current = null;
          },
        };
      },
      async close() {
        await request(port, 'DELETE', `/session/${id}`).catch(() => {});
        stop();
      },
    };
  } catch (e) {
    stop();
    throw e;
  }
}

// The engines besides Chromium that can run here, by name.
function others() {
  const out = [];
  if (onPath('firefox-esr') || onPath('firefox')) out.push({name: 'Firefox', start: firefox});
  if (onPath('WebKitWebDriver') && miniBrowser() && (process.env.DISPLAY || onPath('Xvfb'))) out.push({name: 'WebKit', start: webkit});
  return out;
}

module.exports = {puppeteerTabs, others, sleep};
