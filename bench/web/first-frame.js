#!/usr/bin/env node
// The page's start, side by side with a minimal SDL program built the same way: process-free "start" in a browser
// is from navigation to the end of the first presented frame (window.firstFrameAt), each load in a fresh browser
// context (nothing cached, no service worker), both served gzipped from the loopback server. Also the game's
// compressed transfer size. Medians of N loads, alternating.
//
//   node bench/web/first-frame.js [N]      (after bash tools/web.sh --build-only; N default 5)
'use strict';
const path = require('path');
const {spawn, spawnSync} = require('child_process');
const repo = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(repo, 'tests', 'web', 'node_modules', 'puppeteer-core'));
const fs = require('fs');
const os = require('os');

const runs = Number(process.argv[2] || 5);
const root = path.join(repo, 'build-web');
const chromium = process.env.CHROMIUM || spawnSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).stdout.trim();

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

(async () => {
  const server = spawn(process.execPath, [path.join(repo, 'tools', 'web', 'serve.js'), root, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  const base = await new Promise((r) => server.stdout.once('data', (d) => r(String(d).trim())));
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-bench-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`, '--enable-unsafe-swiftshader',
    '--use-angle=swiftshader', '--window-size=1280,720'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, ignoreDefaultArgs: true, args,
                                          defaultViewport: {width: 1280, height: 720}});
  const pages = {game: `${base}web/index.html`, minimal: `${base}bench/minimal.html`};
  const times = {game: [], minimal: []};
  const bytes = {game: 0, minimal: 0};
  try {
    for (let i = 0; i < runs; ++i) {
      for (const name of i % 2 ? ['minimal', 'game'] : ['game', 'minimal']) {
        const ctx = await browser.createBrowserContext();
        const page = await ctx.newPage();
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        let transferred = 0;
        cdp.on('Network.loadingFinished', (e) => (transferred += e.encodedDataLength));
        await page.goto(pages[name], {waitUntil: 'domcontentloaded'});
        await page.waitForFunction(() => window.firstFrameAt !== undefined, {timeout: 120000, polling: 20});
        times[name].push(await page.evaluate(() => window.firstFrameAt));
        bytes[name] = transferred;
        await ctx.close();
      }
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  }
  const g = median(times.game), m = median(times.minimal);
  console.log(`first frame (median of ${runs}): game ${g.toFixed(0)} ms, minimal SDL ${m.toFixed(0)} ms, ratio ${(g / m).toFixed(2)} (goal <= 1.5)`);
  console.log(`  game runs: ${times.game.map((t) => t.toFixed(0)).join(', ')}; minimal runs: ${times.minimal.map((t) => t.toFixed(0)).join(', ')}`);
  console.log(`transfer (gzip): game ${(bytes.game / 1e6).toFixed(2)} MB (goal <= 3 MB), minimal SDL ${(bytes.minimal / 1e6).toFixed(2)} MB`);
})();
