#!/usr/bin/env node
// Where the page's memory at the menu goes: the page process's own memory (as bench/web/first-frame.js reads it)
// with the game as built, and with the page's picture drawing (Module.svgPictures) replaced, step by step:
//   built     - as shipped;
//   read      - each picture's SVG is read by the browser (decoded), but not drawn: blank pixels go to the game;
//   blank     - nothing is read: blank pixels at once;
//   own       - the page draws nothing: the game rasterises every picture itself;
// against the minimal SDL page after as long. Built minus read is the drawing, read minus blank the reading, blank
// minus own the handing over of the pixels. The replaced pages show blank or slower pictures: memory only.
//
//   node bench/web/page-memory.js [N]    (after bash tools/web.sh --build-only; N default 3)
'use strict';
const path = require('path');
const fs = require('fs');
const os = require('os');
const {repo, median, ownMemory, startBrowser} = require('./bench-browser.js');

const runs = Number(process.argv[2] || 3);
const build = path.join(repo, 'build-web');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The replacement's drawing, by variant: (text, w, h, x, y, cw, ch, ahead) -> Promise of the pixels; `ahead` is the
// picture read ahead (an Image) or undefined. null: the page draws nothing.
const drawers = {
  read: `function (text, w, h, x, y, cw, ch, ahead) {
    var img = ahead || picture(text);
    return img.decode().then(function () { img.removeAttribute('src'); return new Uint8ClampedArray(cw * ch * 4); });
  }`,
  blank: `function (text, w, h, x, y, cw, ch) { return Promise.resolve(new Uint8ClampedArray(cw * ch * 4)); }`,
  own: 'null',
};

// Set before the loader runs: its own Module.svgPictures is then ignored.
function replacement(drawer) {
  return `<script>
(function () {
  function picture(text) {
    var img = new Image();
    img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(text);
    return img;
  }
  var draw = ${drawer};
  var next = 1, all = {}, ahead = {}, read = [];
  var api = {
    start: function (path, w, h, x, y, cw, ch) {
      if (!draw) return 0;
      if (!cw) x = 0, y = 0, cw = w, ch = h;
      var id = next++, p = all[id] = {w: cw, h: ch, state: 0};
      var img = ahead[path];
      delete ahead[path];
      draw(FS.readFile(path, {encoding: 'utf8'}), w, h, x, y, cw, ch, img).then(function (px) {
        p.pixels = px;
        p.state = 1;
      }, function () { p.state = -1; });
      return id;
    },
    readAhead: function (paths) {
      if (!draw) return;
      paths.forEach(function (f) { ahead[f] = picture(FS.readFile(f, {encoding: 'utf8'})); read.push(f); });
    },
    readAheadOf: function () { return {read: read.slice(), waiting: Object.keys(ahead)}; },
    state: function (id) { return all[id] ? all[id].state : -1; },
    take: function (id, ptr, pitch) {
      var p = all[id], row = p.w * 4;
      for (var y = 0; y < p.h; ++y) HEAPU8.set(p.pixels.subarray(y * row, (y + 1) * row), ptr + y * pitch);
    },
    forget: function (id) { delete all[id]; },
  };
  Object.defineProperty(Module, 'svgPictures', {get: function () { return api; }, set: function () {}});
})();
</script>
`;
}

// A folder of links to the build's files, with the replaced pages beside the game's.
function pages() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-page-memory-'));
  for (const sub of ['web', 'bench']) {
    fs.mkdirSync(path.join(dir, sub));
    for (const f of fs.readdirSync(path.join(build, sub)))
      fs.symlinkSync(path.join(build, sub, f), path.join(dir, sub, f));
  }
  const page = fs.readFileSync(path.join(build, 'web', 'index.html'), 'utf8');
  const loader = '<script async src="dollcake.js"></script>';
  if (!page.includes(loader)) throw new Error(`build-web/web/index.html: no ${loader}`);
  for (const [name, drawer] of Object.entries(drawers))
    fs.writeFileSync(path.join(dir, 'web', `${name}.html`), page.replace(loader, () => replacement(drawer) + loader));
  return dir;
}

(async () => {
  const dir = pages();
  const {base, browser, renderers, close} = await startBrowser(dir);
  const names = ['built', ...Object.keys(drawers), 'minimal'];
  const url = (n) => (n === 'built' ? `${base}web/index.html` : n === 'minimal' ? `${base}bench/minimal.html` : `${base}web/${n}.html`);
  const memory = Object.fromEntries(names.map((n) => [n, []]));
  try {
    for (let i = 0; i < runs; ++i) {
      let menuAt = 0;
      for (const name of names) {
        const before = await renderers();
        const ctx = await browser.createBrowserContext();
        const page = await ctx.newPage();
        const t0 = Date.now();
        await page.goto(url(name), {waitUntil: 'domcontentloaded'});
        if (name === 'minimal') {
          await page.waitForFunction(() => window.firstFrameAt !== undefined, {timeout: 180000, polling: 20});
          await sleep(Math.max(0, menuAt - (Date.now() - t0)));
        } else {
          await page.waitForFunction(() => window.Module && Module.player &&
                                           UTF8ToString(Module._dollcake_scene(Module.player)) === 'MainMenu',
                                     {timeout: 180000, polling: 100});
          await sleep(1000);
          menuAt = Math.max(menuAt, Date.now() - t0);
        }
        // The page's process: the new renderer that has worked most (a spare one comes with the context too).
        const mine = [...(await renderers())].filter(([pid]) => !before.has(pid)).sort((a, b) => b[1] - a[1]);
        memory[name].push(ownMemory(mine[0][0]));
        await ctx.close();
      }
    }
  } finally {
    await close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
  const mb = (b) => (b / 1e6).toFixed(1);
  const m = Object.fromEntries(names.map((n) => [n, median(memory[n])]));
  console.log(`load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}, ${os.cpus().length} cores`);
  console.log(`page process's own memory at the menu (median of ${runs}), against the minimal SDL page (${mb(m.minimal)} MB):`);
  for (const n of names.slice(0, -1))
    console.log(`  ${n.padEnd(6)} ${mb(m[n])} MB, +${mb(m[n] - m.minimal)} MB   [${memory[n].map(mb).join(', ')}]`);
  console.log(`  the pictures' drawing ${mb(m.built - m.read)} MB, their reading ${mb(m.read - m.blank)} MB, ` +
              `handing the pixels over ${mb(m.blank - m.own)} MB; the rest of the game ${mb(m.own - m.minimal)} MB`);
})();
