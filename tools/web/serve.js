#!/usr/bin/env node
// A tiny static file server for the browser build: loopback only, files under one folder only, gzip when the
// browser takes it. Not for the open internet: any plain web host serves the same folder there.
//
//   node tools/web/serve.js DIR [PORT]     (PORT 0: any free port; the address is printed on the first line)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(process.argv[2] || 'build-web/web');
const port = Number(process.argv[3] === undefined ? 8080 : process.argv[3]);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.session': 'text/plain; charset=utf-8', '.txt': 'text/plain; charset=utf-8',
};
const gzipped = new Map();  // file -> {mtimeMs, body}

function fileFor(urlPath) {
  let p;
  try {
    p = decodeURIComponent(urlPath.split('?')[0]);
  } catch (e) {
    return null;
  }
  if (p.includes('\0')) return null;
  if (p.endsWith('/')) p += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize('/' + p));
  // Nothing outside the folder, whatever the address says.
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  return file;
}

// If-None-Match wins over If-Modified-Since, as HTTP says.
function notModified(req, etag, mtimeMs) {
  const inm = req.headers['if-none-match'];
  if (inm !== undefined) return inm.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*');
  const ims = Date.parse(req.headers['if-modified-since'] || '');
  return !Number.isNaN(ims) && Math.floor(mtimeMs / 1000) * 1000 <= ims;
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, {Allow: 'GET, HEAD'}).end();
    return;
  }
  const file = fileFor(req.url);
  let st;
  try {
    st = file && fs.statSync(file);
  } catch (e) {
    st = null;
  }
  if (!st || !st.isFile()) {
    res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
    return;
  }
  // A validator, so that a second fetch of an unchanged file (the service worker's install, right after the
  // page's own) is answered with no body.
  const gz = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
  const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${gz ? '-gz' : ''}"`;
  const lastModified = new Date(Math.floor(st.mtimeMs / 1000) * 1000).toUTCString();
  const headers = {
    'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-cache',  // kept, but asked about again each time: the service worker keeps the offline copy
    'X-Content-Type-Options': 'nosniff',
    'ETag': etag,
    'Last-Modified': lastModified,
    'Vary': 'Accept-Encoding',
  };
  if (notModified(req, etag, st.mtimeMs)) {
    delete headers['Content-Type'];
    res.writeHead(304, headers).end();
    return;
  }
  let body;
  if (gz) {
    let z = gzipped.get(file);
    if (!z || z.mtimeMs !== st.mtimeMs) {
      z = {mtimeMs: st.mtimeMs, body: zlib.gzipSync(fs.readFileSync(file), {level: 9})};
      gzipped.set(file, z);
    }
    body = z.body;
    headers['Content-Encoding'] = 'gzip';
  } else {
    body = fs.readFileSync(file);
  }
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
});

server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
