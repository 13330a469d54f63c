#!/usr/bin/env node
// The page's start, side by side with a minimal SDL program built the same way, each load in a fresh browser
// context (nothing cached, no service worker), both served gzipped from the loopback server:
//  - the splash picture on screen (the page's first contentful paint: the page draws the splash itself) and the
//    program's own first frame (window.firstFrameAt), against the minimal program's first frame, all from
//    navigation; medians of N loads, alternating;
//  - the game's compressed transfer, and a first visit's bytes on the wire with the service worker's install;
//  - memory of the page's process (the renderer's own resident pages, from /proc) at the menu, against the minimal
//    page's after as long;
//  - on a slow tablet (the processor slowed 4x, the network at 9 Mbit/s with 40 ms each way, through the DevTools
//    protocol): the program's first frame, the menu, and the first tap on Play that the game answers (its click
//    sounds, or the next scene comes), from navigation. The splash itself lasts 4 s of the game's time by design.
//
//   node bench/web/first-frame.js [N] [SLOW_N]    (after bash tools/web.sh --build-only; N default 5, SLOW_N 3)
'use strict';
const path = require('path');
const os = require('os');
const {repo, median, ownMemory, startBrowser} = require('./bench-browser.js');
const {countingProxy} = require(path.join(repo, 'tests', 'web', 'page.js'));

const runs = Number(process.argv[2] || 5);
const slowRuns = Number(process.argv[3] || 3);
const root = path.join(repo, 'build-web');
const SPLASH_SECONDS = 4;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ms = (xs) => xs.map((t) => t.toFixed(0)).join(', ');

(async () => {
  const {base, browser, renderers, close} = await startBrowser(root);
  const pages = {game: `${base}web/index.html`, minimal: `${base}bench/minimal.html`};
  const times = {game: [], minimal: [], splash: []};
  const bytes = {game: 0, minimal: 0};
  const memory = {game: [], minimal: []};
  const slow = {first: [], menu: [], play: [], minimal: []};
  let firstVisit = 0;

  // Opens NAME in a fresh context; `slowly`: the slow tablet's processor and network.
  async function open(name, {slowly = false, touch = false} = {}) {
    const before = await renderers();
    const ctx = await browser.createBrowserContext();
    const page = await ctx.newPage();
    if (touch) await page.setViewport({width: 1280, height: 720, hasTouch: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    let transferred = 0;
    cdp.on('Network.loadingFinished', (e) => (transferred += e.encodedDataLength));
    if (slowly) {
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
      await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 40,
        downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8});
    }
    await page.goto(pages[name], {waitUntil: 'domcontentloaded'});
    // The page's process: of the renderers that came with its context (a spare one comes too), the one that has
    // worked most.
    const mine = async () => {
      const fresh = [...(await renderers())].filter(([pid]) => !before.has(pid)).sort((a, b) => b[1] - a[1]);
      return fresh.length ? fresh[0][0] : null;
    };
    return {ctx, page, transferred: () => transferred, mine};
  }
  const firstFrame = (page) => page.waitForFunction(() => window.firstFrameAt !== undefined, {timeout: 180000, polling: 20})
    .then(() => page.evaluate(() => window.firstFrameAt));
  const scene = (page) => page.evaluate(() => (window.Module && Module.player ? UTF8ToString(Module._dollcake_scene(Module.player)) : ''));

  try {
    for (let i = 0; i < runs; ++i) {
      for (const name of i % 2 ? ['minimal', 'game'] : ['game', 'minimal']) {
        const {ctx, page, transferred} = await open(name);
        times[name].push(await firstFrame(page));
        if (name === 'game') {
          times.splash.push(await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0].startTime));
          await sleep(300);  // the service worker's install
        }
        bytes[name] = transferred();
        await ctx.close();
      }
    }
    // A first visit on the wire, the service worker's install included, until the worker controls the page.
    {
      const proxy = await countingProxy(base);
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.goto(`${proxy.base}web/index.html`, {waitUntil: 'load'});
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller)
          await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, {once: true}));
      });
      await sleep(500);
      firstVisit = proxy.counts.up + proxy.counts.down;
      await ctx.close();
      proxy.close();
    }
    // Memory: the game at its menu (a second after it opens), the minimal page after as long from its start.
    for (let i = 0; i < slowRuns; ++i) {
      let menuAt = 0;
      for (const name of ['game', 'minimal']) {
        const {ctx, page, mine} = await open(name);
        const t0 = Date.now();
        if (name === 'game') {
          while ((await scene(page)) !== 'MainMenu') await sleep(100);
          await sleep(1000);
          menuAt = Date.now() - t0;
        } else {
          await firstFrame(page);
          await sleep(Math.max(0, menuAt - (Date.now() - t0)));
        }
        memory[name].push(ownMemory(await mine()));
        await ctx.close();
      }
    }
    for (let i = 0; i < slowRuns; ++i) {
      {
        const {ctx, page} = await open('minimal', {slowly: true});
        slow.minimal.push(await firstFrame(page));
        await ctx.close();
      }
      const {ctx, page} = await open('game', {slowly: true, touch: true});
      const navigated = await page.evaluate(() => performance.timeOrigin);
      slow.first.push(await firstFrame(page));
      while ((await scene(page)) !== 'MainMenu') await sleep(50);
      slow.menu.push(Date.now() - navigated);
      // Tapped where Play is, again and again, until the game answers.
      for (;;) {
        const at = await page.evaluate(() => ['x', 'y'].map((_, axis) => Module.ccall('dollcake_object_screen', 'number',
          ['number', 'string', 'number'], [Module.player, 'Play', axis]) / devicePixelRatio));
        if (at.every(Number.isFinite)) await page.touchscreen.tap(at[0], at[1]);
        const answered = await page.evaluate(() => Module.ccall('dollcake_sounding', 'number', ['number', 'string'],
          [Module.player, 'Click_S']) === 1 || UTF8ToString(Module._dollcake_scene(Module.player)) !== 'MainMenu');
        if (answered) break;
        await sleep(50);
      }
      slow.play.push(Date.now() - navigated);
      await ctx.close();
    }
  } finally {
    await close();
  }
  const g = median(times.game), m = median(times.minimal), s = median(times.splash);
  console.log(`load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}, ${os.cpus().length} cores`);
  console.log(`first frame (median of ${runs}), from navigation: minimal SDL ${m.toFixed(0)} ms; the game's splash picture ` +
              `${s.toFixed(0)} ms, ratio ${(s / m).toFixed(2)} (goal <= 1.2); the program's first frame ${g.toFixed(0)} ms, ` +
              `ratio ${(g / m).toFixed(2)} (goal <= 2.5)`);
  console.log(`  splash: ${ms(times.splash)}; program: ${ms(times.game)}; minimal: ${ms(times.minimal)}`);
  console.log(`transfer (gzip): game ${(bytes.game / 1e6).toFixed(2)} MB (goal <= 3 MB), minimal SDL ${(bytes.minimal / 1e6).toFixed(2)} MB; ` +
              `a first visit with the worker's install, on the wire: ${(firstVisit / 1e6).toFixed(2)} MB (goal <= 1.8 MB)`);
  const mg = median(memory.game), mm = median(memory.minimal);
  console.log(`page process's own memory (median of ${slowRuns}): game at the menu ${(mg / 1e6).toFixed(1)} MB, minimal SDL ` +
              `${(mm / 1e6).toFixed(1)} MB: +${((mg - mm) / 1e6).toFixed(1)} MB (goal <= +25 MB)`);
  console.log(`  game: ${memory.game.map((b) => (b / 1e6).toFixed(1)).join(', ')}; minimal: ${memory.minimal.map((b) => (b / 1e6).toFixed(1)).join(', ')}`);
  const p = median(slow.play) / 1000;
  console.log(`slow tablet (CPU 4x slower, 9 Mbit/s, 40 ms; median of ${slowRuns}), from navigation: minimal SDL first frame ` +
              `${median(slow.minimal).toFixed(0)} ms; the game's first frame ${median(slow.first).toFixed(0)} ms, menu ` +
              `${(median(slow.menu) / 1000).toFixed(2)} s, Play answers a tap at ${p.toFixed(2)} s (` +
              `${(p - SPLASH_SECONDS).toFixed(2)} s beyond the splash's own ${SPLASH_SECONDS} s; goal 2.5 s)`);
  console.log(`  first: ${ms(slow.first)}; menu: ${ms(slow.menu)}; play: ${ms(slow.play)}; minimal: ${ms(slow.minimal)}`);
})();
