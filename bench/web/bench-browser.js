// What the browser benchmarks share (first-frame.js, page-memory.js): Debian's Chromium started headless on a
// loopback server of a folder, the renderer processes it has, a process's own memory, and a median.
'use strict';
const path = require('path');
const {spawn, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const repo = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(repo, 'tests', 'web', 'node_modules', 'puppeteer-core'));
const chromium = process.env.CHROMIUM || spawnSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).stdout.trim();

function median(xs) {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// A process's own memory, in bytes: what it alone holds (private pages, resident), not the libraries it shares
// with every other page's process.
function ownMemory(pid) {
  try {
    const t = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const kb = (k) => Number((t.match(new RegExp(`^${k}:\\s+(\\d+) kB`, 'm')) || [0, 0])[1]);
    return (kb('Private_Clean') + kb('Private_Dirty')) * 1024;
  } catch (e) {
    return 0;
  }
}

// The folder served (tools/web/serve.js, gzipped, validators on) and a browser at 1280 x 720 with a profile of its
// own: {base, browser, renderers() (pid -> processor time), close()}.
async function startBrowser(root) {
  const server = spawn(process.execPath, [path.join(repo, 'tools', 'web', 'serve.js'), root, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  const base = await new Promise((r) => server.stdout.once('data', (d) => r(String(d).trim())));
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'dollcake-bench-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`, '--enable-unsafe-swiftshader',
    '--use-angle=swiftshader', '--window-size=1280,720'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, ignoreDefaultArgs: true, args,
                                          defaultViewport: {width: 1280, height: 720}, protocolTimeout: 600000});
  const browserCdp = await browser.target().createCDPSession();
  const renderers = async () => new Map((await browserCdp.send('SystemInfo.getProcessInfo')).processInfo
    .filter((p) => p.type === 'renderer').map((p) => [p.id, p.cpuTime]));
  const close = async () => {
    await browser.close();
    server.kill();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  return {base, browser, renderers, close};
}

module.exports = {repo, median, ownMemory, startBrowser};
