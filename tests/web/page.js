// The page around the program: what a first visit downloads (the service worker's install included) and how the
// server answers a second ask for the same file; the installable app's manifest and icons; the splash the page
// draws before the program's first frame, and that frame agreeing with it; the page's data without the test
// scripts and with the font cut to the words' letters.
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const {spawnSync} = require('child_process');

const FIRST_VISIT_MAX = 1.8e6;    // bytes on the wire, both ways, the worker's install included
const SPLASH_DIFFER_MAX = 0.02;   // share of pixels that differ between the splash and the program's first frame
const SPLASH_DIFFER_BY = 32;      // a pixel differs when a channel is more than this apart (of 255)
const VIEWPORTS = [{what: '16:9', width: 1280, height: 720}, {what: '20:9', width: 1600, height: 720},
                   {what: '4:3', width: 1024, height: 768}, {what: 'portrait', width: 720, height: 1280}];

// Counts every byte between the browser and the server: a first visit's real transfer, whoever asks.
function countingProxy(target) {
  const {hostname, port} = new URL(target);
  const counts = {up: 0, down: 0, notModified: []};  // notModified: the paths answered 304
  const server = net.createServer((client) => {
    const upstream = net.connect(Number(port), hostname);
    // One connection's answers come in the order of its asks (the browser does not pipeline).
    const asked = [];
    client.on('data', (d) => {
      counts.up += d.length;
      for (const m of d.toString('latin1').matchAll(/^(?:GET|HEAD) (\S+) HTTP\/1\.1\r$/gm)) asked.push(m[1]);
    });
    upstream.on('data', (d) => {
      counts.down += d.length;
      for (const m of d.toString('latin1').matchAll(/^HTTP\/1\.1 (\d{3}) /gm)) {
        const what = asked.shift();
        if (m[1] === '304') counts.notModified.push(String(what).replace(/[?#].*$/, '').replace(/^.*\//, ''));
      }
    });
    client.pipe(upstream).pipe(client);
    const end = () => (client.destroy(), upstream.destroy());
    client.on('error', end);
    upstream.on('error', end);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({counts, base: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()})));
}

function get(base, address, headers = {}) {
  return new Promise((resolve, reject) => {
    const {hostname, port} = new URL(base);
    // a raw path: the address goes to the server as it is written, dots and all
    const req = http.request({host: hostname, port, path: address, headers}, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)}));
    });
    req.on('error', reject);
    req.end();
  });
}

async function serverChecks(base, record) {
  const first = await get(base, '/dollcake.wasm', {'Accept-Encoding': 'gzip'});
  const {etag, 'last-modified': modified} = first.headers;
  if (!etag || !modified) {
    record('the server sends validators and answers a conditional request with no body', false,
           `ETag ${etag}, Last-Modified ${modified}`);
    return;
  }
  const later = new Date(Date.parse(modified) + 1000).toUTCString();
  const earlier = new Date(Date.parse(modified) - 1000).toUTCString();
  const cases = [
    ['the same tag', '/dollcake.wasm', {'If-None-Match': etag, 'Accept-Encoding': 'gzip'}, 304],
    ['one of several tags', '/dollcake.wasm', {'If-None-Match': `"x", ${etag}`, 'Accept-Encoding': 'gzip'}, 304],
    ['the plain body\'s tag is another', '/dollcake.wasm', {'If-None-Match': etag}, 200],
    ['another tag', '/dollcake.wasm', {'If-None-Match': '"0-0"', 'Accept-Encoding': 'gzip'}, 200],
    ['a tag wins over a date', '/dollcake.wasm', {'If-None-Match': '"0-0"', 'If-Modified-Since': later}, 200],
    ['not changed since', '/dollcake.wasm', {'If-Modified-Since': modified}, 304],
    ['changed since', '/dollcake.wasm', {'If-Modified-Since': earlier}, 200],
    ['an unreadable date', '/dollcake.wasm', {'If-Modified-Since': 'yesterday'}, 200],
    ['outside the folder', '/../../../../etc/passwd', {'If-Modified-Since': later, 'If-None-Match': '*'}, 404],
    ['outside the folder, encoded', '/%2e%2e/%2e%2e/etc/passwd', {'If-None-Match': '*'}, 404],
  ];
  const wrong = [];
  for (const [what, address, headers, status] of cases) {
    const r = await get(base, address, headers);
    const bodyOk = status !== 304 || r.body.length === 0;
    if (r.status !== status || !bodyOk) wrong.push(`${what}: ${r.status}, ${r.body.length} bytes (wanted ${status})`);
  }
  record('the server sends validators and answers a conditional request with no body',
         first.headers['content-encoding'] === 'gzip' && wrong.length === 0,
         wrong.join('; ') || `ETag ${etag}, ${cases.length} cases`);
}

// A fresh visitor: the page, the data, the program and the worker's install, until the worker controls the page.
async function firstVisitCheck(browser, base, record, webDir) {
  const proxy = await countingProxy(base);
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.goto(`${proxy.base}index.html`, {waitUntil: 'load'});
    await page.waitForFunction(() => window.firstFrameAt !== undefined, {timeout: 120000});
    const cached = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
      const names = await caches.keys();
      const c = await caches.open(names.find((n) => n.startsWith('dollcake-')));
      return (await c.keys()).map((r) => new URL(r.url).pathname.replace(/^.*\//, ''));
    });
    await new Promise((r) => setTimeout(r, 500));  // anything still on its way (an icon the browser wants)
    const total = proxy.counts.up + proxy.counts.down;
    const files = fs.readdirSync(webDir).filter((f) => /\.(html|js|wasm|data|webmanifest|svg)$/.test(f) && f !== 'sw.js');
    const missing = files.filter((f) => !cached.includes(f));
    // The big three come again only as "not modified".
    const again = ['dollcake.wasm', 'dollcake.data', 'dollcake.js'].filter((f) => !proxy.counts.notModified.includes(f));
    record('a first visit, the worker\'s install included, downloads each file once', total <= FIRST_VISIT_MAX &&
           missing.length === 0 && again.length === 0,
           `${(total / 1e6).toFixed(2)} MB (at most ${FIRST_VISIT_MAX / 1e6}), answered "not modified": ` +
           `${proxy.counts.notModified.join(', ')}${again.length ? '; fetched again whole: ' + again : ''}; the worker keeps ` +
           `${cached.join(', ')}${missing.length ? '; not kept: ' + missing : ''}`);
    // The installed app opens at the manifest's start address: with the network off the worker serves it.
    const start = await page.evaluate(async () => {
      const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      return new URL(m.start_url, document.querySelector('link[rel=manifest]').href).href;
    });
    await page.setOfflineMode(true);
    let offline = '';
    try {
      await page.goto(start, {waitUntil: 'domcontentloaded'});
      await page.waitForFunction(() => window.firstFrameAt !== undefined, {timeout: 60000});
      offline = await page.evaluate(() => `${document.title}, controlled ${!!navigator.serviceWorker.controller}`);
    } catch (e) {
      offline = e.message;
    } finally {
      await page.setOfflineMode(false);
    }
    record('the start address opens with the network off, from the worker', offline === 'Doll Cake, controlled true',
           `${start}: ${offline}`);
    // The test scripts are not part of what families download: neither in the data nor kept by the worker.
    const inData = await page.evaluate(() => FS.analyzePath('/dollcake/sessions').exists);
    record('the session scripts are neither in the page\'s data nor kept by the worker',
           !inData && !cached.some((f) => f.endsWith('.session')), `in the data: ${inData}`);
  } finally {
    await ctx.close();
    proxy.close();
  }
}

// Reads a PNG's pixels in the page.
async function pixels(page, address) {
  return page.evaluate(async (address) => {
    const img = new Image();
    img.src = address;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return {w: c.width, h: c.height, data: Array.from(g.getImageData(0, 0, c.width, c.height).data)};
  }, address);
}

async function iconChecks(browser, base, record) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  try {
    await page.goto(`${base}index.html?session=none-such`, {waitUntil: 'domcontentloaded'});
    const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
    const png = (m) => m.icons.filter((i) => i.type === 'image/png');
    const problems = [];
    for (const want of [{size: 192, purpose: 'any'}, {size: 512, purpose: 'any'}, {size: 512, purpose: 'maskable'}]) {
      const icon = png(manifest).find((i) => i.sizes === `${want.size}x${want.size}` &&
                                             (i.purpose || 'any').split(' ').includes(want.purpose));
      if (!icon) problems.push(`no ${want.purpose} PNG of ${want.size}`);
    }
    // Every PNG is the size it says, and the maskable one keeps its picture inside the circle of 80 %.
    for (const icon of png(manifest)) {
      const p = await pixels(page, new URL(icon.src, `${base}manifest.webmanifest`).href);
      if (icon.sizes !== `${p.w}x${p.h}`) problems.push(`${icon.src} is ${p.w}x${p.h}, not ${icon.sizes}`);
      if ((icon.purpose || '').includes('maskable')) {
        const bg = p.data.slice(0, 4);
        let outside = 0, differ = 0;
        for (let y = 0; y < p.h; ++y)
          for (let x = 0; x < p.w; ++x) {
            const r = Math.hypot(x + 0.5 - p.w / 2, y + 0.5 - p.h / 2);
            const i = (y * p.w + x) * 4;
            const d = Math.max(...[0, 1, 2, 3].map((k) => Math.abs(p.data[i + k] - bg[k])));
            if (r > 0.4 * p.w) ++outside, d > 8 && ++differ;
          }
        if (bg[3] !== 255) problems.push(`${icon.src}: not full bleed`);
        if (differ) problems.push(`${icon.src}: ${differ} of ${outside} pixels outside the safe circle are picture`);
        // and the picture is there, filling much of the circle
        let inside = 0;
        for (let i = 0; i < p.data.length; i += 4) if (Math.abs(p.data[i] - bg[0]) > 40) ++inside;
        if (inside < 0.1 * p.w * p.h) problems.push(`${icon.src}: hardly any picture`);
      }
    }
    const touch = await page.evaluate(() => (document.querySelector('link[rel=apple-touch-icon]') || {}).href);
    if (!touch || !/\.png$/.test(touch)) problems.push(`the touch icon is ${touch}`);
    else {
      const p = await pixels(page, touch);
      if (p.w !== 180 || p.h !== 180) problems.push(`the touch icon is ${p.w}x${p.h}`);
    }
    // What a splash screen and the installed app's frame are made of.
    for (const k of ['name', 'short_name', 'start_url', 'display', 'background_color', 'theme_color'])
      if (!manifest[k]) problems.push(`no ${k}`);
    const themeMeta = await page.evaluate(() => (document.querySelector('meta[name=theme-color]') || {}).content);
    if (themeMeta !== manifest.theme_color) problems.push(`theme colour ${themeMeta} in the page, ${manifest.theme_color} in the manifest`);
    if (!['fullscreen', 'standalone'].includes(manifest.display)) problems.push(`display ${manifest.display}`);
    record('the manifest has PNG icons of 192 and 512 and a maskable one, the page a touch icon of 180',
           problems.length === 0, problems.join('; ') || png(manifest).map((i) => `${i.src} ${i.sizes} ${i.purpose}`).join(', '));
  } finally {
    await page.close();
  }
}

// The splash the page draws against the program's first frame, at several screen shapes: the page is held before
// the program's loader arrives and looked at, then the first frame is read from the canvas as it is presented.
async function splashChecks(browser, base, record) {
  for (const vp of VIEWPORTS) {
    const ctx = await browser.createBrowserContext();  // no worker of an earlier visit answers for the server
    const page = await ctx.newPage();
    let release;
    const held = new Promise((r) => (release = r));
    try {
      await page.setViewport({width: vp.width, height: vp.height});
      await page.setRequestInterception(true);
      page.on('request', async (req) => {
        if (/\/dollcake\.js$/.test(new URL(req.url()).pathname)) await held;
        req.continue();
      });
      await page.goto(`${base}index.html`, {waitUntil: 'domcontentloaded'});
      // The portrait hint covers both alike; it is not what is compared.
      await page.addStyleTag({content: '#turn { display: none !important; }'});
      await page.evaluate(() => {
        const shown = Module.onShown;
        Module.onShown = function () {
          window.firstFramePicture = Module.canvas.toDataURL('image/png');
          window.splashUpAtFirstFrame = getComputedStyle(document.getElementById('splash')).display !== 'none';
          shown.apply(this, arguments);
        };
      });
      await new Promise((r) => setTimeout(r, 300));
      const before = 'data:image/png;base64,' + await page.screenshot({encoding: 'base64'});
      const painted = await page.evaluate(() => (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime);
      release();
      await page.waitForFunction(() => window.firstFramePicture, {timeout: 120000, polling: 50});
      const r = await page.evaluate(() => ({at: window.firstFrameAt, up: window.splashUpAtFirstFrame}));
      const after = await page.evaluate(() => window.firstFramePicture);
      const gone = await page.evaluate(() => getComputedStyle(document.getElementById('splash')).display === 'none');
      const a = await pixels(page, before), b = await pixels(page, after);
      let differ = 0;
      if (a.w === b.w && a.h === b.h)
        for (let i = 0; i < a.data.length; i += 4)
          if (Math.max(...[0, 1, 2].map((k) => Math.abs(a.data[i + k] - b.data[i + k]))) > SPLASH_DIFFER_BY) ++differ;
      const share = differ / (a.w * a.h);
      if (process.env.KEEP_PICTURES) {
        for (const [n, d] of [['splash', before], ['first-frame', after]])
          fs.writeFileSync(path.join(process.env.KEEP_PICTURES, `${n}-${vp.width}x${vp.height}.png`), Buffer.from(d.split(',')[1], 'base64'));
      }
      record(`the splash at ${vp.what} is on screen before the program's first frame, which replaces it`,
             painted !== undefined && painted < r.at && r.up && gone,
             `splash painted at ${painted && painted.toFixed(0)} ms, first frame at ${r.at.toFixed(0)} ms`);
      record(`the splash at ${vp.what} and the program's first frame agree`,
             a.w === b.w && a.h === b.h && share <= SPLASH_DIFFER_MAX,
             `${a.w}x${a.h} vs ${b.w}x${b.h}, ${(100 * share).toFixed(2)} % of pixels differ (at most ${100 * SPLASH_DIFFER_MAX} %)`);
    } finally {
      release();
      await ctx.close();
    }
  }
}

// Every character the grown-ups may read is in the page's cut font: the translations' and the words' own.
function fontCheck(repo, webDir, record) {
  const cut = path.join(webDir, '..', 'font', 'DejaVuSans.ttf');
  // the Python that has fontTools: the one pyftsubset runs with
  const tool = spawnSync('sh', ['-c', 'command -v pyftsubset'], {encoding: 'utf8'}).stdout.trim();
  const python = (tool && (fs.readFileSync(tool, 'utf8').match(/^#!\s*(\S+)/) || [])[1]) || 'python3';
  const cmap = spawnSync(python, ['-c', 'import sys\nfrom fontTools.ttLib import TTFont\n' +
    'print(" ".join(str(c) for c in TTFont(sys.argv[1]).getBestCmap()))', cut], {encoding: 'utf8'});
  if (cmap.status !== 0) {
    record('the page\'s font has every character of the grown-ups\' words', false, cmap.stderr.trim());
    return;
  }
  const has = new Set(cmap.stdout.trim().split(' ').map(Number));
  const texts = [];
  // the words as the game has them now: the quoted strings of its table
  const table = fs.readFileSync(path.join(repo, 'src', 'shell', 'GrownUpSettings.cpp'), 'utf8');
  for (const m of table.matchAll(/"((?:[^"\\]|\\.)*)"/g)) texts.push(m[1]);
  const po = path.join(repo, 'po');
  const poFiles = fs.existsSync(po) ? fs.readdirSync(po).filter((f) => f.endsWith('.po')) : [];
  for (const f of poFiles) {
    // every msgstr, its continued lines included
    let inStr = false;
    for (const line of fs.readFileSync(path.join(po, f), 'utf8').split('\n')) {
      const m = line.match(/^msgstr(?:\[\d+\])?\s+"(.*)"\s*$/);
      if (m) (inStr = true), texts.push(m[1]);
      else if (inStr && /^\s*"/.test(line)) texts.push(line.trim().slice(1, -1));
      else inStr = false;
    }
  }
  const wanted = new Set();
  for (const t of texts) for (const ch of t.replace(/\\[nt"\\]/g, ' ')) wanted.add(ch.codePointAt(0));
  for (const ch of '’“”–—…•') wanted.add(ch.codePointAt(0));
  for (let c = 0x20; c <= 0x17f; ++c) if (c < 0x7f || c >= 0xa0) wanted.add(c);
  const lacking = [...wanted].filter((c) => !has.has(c) && c >= 0x20);
  const whole = fs.statSync('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf').size, size = fs.statSync(cut).size;
  record('the page\'s font has every character of the grown-ups\' words, and little else', lacking.length === 0 &&
         size < whole / 4, `${poFiles.length} translations; ${size} bytes of ${whole}` +
         (lacking.length ? `; lacking ${lacking.map((c) => String.fromCodePoint(c) + ' U+' + c.toString(16)).join(', ')}` : ''));
}

module.exports = async function pageChecks(browser, base, {record, repo, webDir}) {
  await serverChecks(base, record);
  fontCheck(repo, webDir, record);
  await iconChecks(browser, base, record);
  await splashChecks(browser, base, record);
  await firstVisitCheck(browser, base, record, webDir);
};
module.exports.countingProxy = countingProxy;  // the benchmark counts a first visit the same way
