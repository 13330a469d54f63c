#!/usr/bin/env node
// Writes the page with the first scene's opening picture in it, as one inline SVG made from the scene file and its
// art, laid out as the game's camera lays it out: the 12.8 x 7.2 design area centred and whole on any screen,
// more of the backdrops beyond it, everything else cut at its edges. The page shows it with its first paint; the
// program's first frame replaces it.
//
//   node web/splash.js SOURCE_DIR PAGE_IN PAGE_OUT
//
// Only what a scene's opening frame can show from its file is drawn; a scene that needs more (text, particles,
// masks, tints, children) stops the build rather than be drawn otherwise than the game draws it.
'use strict';
const fs = require('fs');
const path = require('path');

const [src, pageIn, pageOut] = process.argv.slice(2);
const DESIGN_W = 12.8, DESIGN_H = 7.2;
const PX = 100;  // pixels of art per world unit

function fail(what) {
  console.error(`splash.js: ${what}`);
  process.exit(1);
}

const data = path.join(src, 'scenes-data');
const sceneName = JSON.parse(fs.readFileSync(path.join(data, 'build.json'), 'utf8')).scenes[0];
const scene = JSON.parse(fs.readFileSync(path.join(data, `${sceneName}.json`), 'utf8'));

const byte = (v) => Math.round(Math.min(1, Math.max(0, v)) * 255);
const hex = (c) => '#' + c.slice(0, 3).map((v) => byte(v).toString(16).padStart(2, '0')).join('').toUpperCase();
const num = (v) => String(Math.round(v * 1000) / 1000);

const arts = new Map();  // "collection/frame" -> {id, w, h, symbol}
function art(collection, frame) {
  const key = `${collection}/${frame}`;
  if (arts.has(key)) return arts.get(key);
  const file = path.join(src, 'assets', 'sprites', collection, `${frame}.svg`);
  const text = fs.readFileSync(file, 'utf8').replace(/<\?xml[^>]*>/g, '').replace(/<!--[\s\S]*?-->/g, '');
  const head = (text.match(/<svg\b[^>]*>/) || fail(`${file}: no svg element`))[0];
  const attr = (a) => (head.match(new RegExp(`\\s${a}="([^"]*)"`)) || [])[1];
  const w = Number(attr('width')), h = Number(attr('height'));
  if (!(w > 0 && h > 0)) fail(`${file}: no width and height`);
  const viewBox = attr('viewBox') || `0 0 ${w} ${h}`;
  if (/<(style|text|image|script|foreignObject)\b|\sclass=/.test(text)) fail(`${file}: more than shapes`);
  const id = `splash-art${arts.size}`;
  // Ids are the art's own: prefixed, so that two pictures' ids never meet in the page.
  const body = text.slice(text.indexOf(head) + head.length, text.lastIndexOf('</svg>'))
    .replace(/\sid="([^"]*)"/g, ` id="${id}-$1"`)
    .replace(/url\(#([^)]*)\)/g, `url(#${id}-$1)`)
    .replace(/href="#([^"]*)"/g, `href="#${id}-$1"`)
    .replace(/\s+\n/g, '\n').trim();
  const entry = {id, w, h, symbol: `<symbol id="${id}" viewBox="${viewBox}" preserveAspectRatio="none">${body}</symbol>`};
  arts.set(key, entry);
  return entry;
}

const items = [];
scene.objects.forEach((o, serial) => {
  if (o.active === false) return;
  if (o.children && JSON.stringify(o.children).match(/"(sprite|text|particles|ui)"/)) fail(`${o.name}: drawn children`);
  if (o.text || o.ui || (o.particles && o.particles.playOnStart !== false)) fail(`${o.name}: text, interface or particles`);
  const s = o.sprite;
  if (!s || !s.frame) return;
  if (s.mask || s.group) fail(`${o.name}: a masked sprite`);
  const color = s.color || [1, 1, 1, 1];
  if (color[0] !== 1 || color[1] !== 1 || color[2] !== 1) fail(`${o.name}: a tinted sprite`);
  const alpha = color.length > 3 ? color[3] : 1;
  if (alpha <= 0) return;
  const [x, y, z] = [...(o.position || [0, 0, 0]), 0, 0, 0];
  const scale = o.scale || [1, 1];
  const sx = scale[0], sy = scale.length > 1 ? scale[1] : scale[0];
  if (sx === 0 || sy === 0) return;
  const rot = o.rotation || 0;
  const a = art(s.collection, s.frame);
  const hw = (a.w / PX) * Math.abs(sx) / 2, hh = (a.h / PX) * Math.abs(sy) / 2;
  const backdrop = rot % 360 === 0 && x - hw <= -DESIGN_W / 2 && x + hw >= DESIGN_W / 2 &&
                   y - hh <= -DESIGN_H / 2 && y + hh >= DESIGN_H / 2;
  items.push({order: s.order || 0, z, serial, x, y, sx, sy, rot, alpha, a, backdrop});
});
// The game's drawing order: by sorting order, then farther first, then as the scene file lists them.
items.sort((p, q) => p.order - q.order || q.z - p.z || p.serial - q.serial);

const w = DESIGN_W * PX, h = DESIGN_H * PX;
const uses = items.map((it) => {
  const dw = it.a.w * Math.abs(it.sx), dh = it.a.h * Math.abs(it.sy);
  const t = [`translate(${num(it.x * PX)} ${num(-it.y * PX)})`];
  if (it.rot) t.push(`rotate(${num(-it.rot)})`);
  if (it.sx < 0 || it.sy < 0) t.push(`scale(${it.sx < 0 ? -1 : 1} ${it.sy < 0 ? -1 : 1})`);
  const use = `<use href="#${it.a.id}" x="${num(-dw / 2)}" y="${num(-dh / 2)}" width="${num(dw)}" height="${num(dh)}"` +
              ` transform="${t.join(' ')}"${it.alpha < 1 ? ` opacity="${num(it.alpha)}"` : ''}/>`;
  return it.backdrop ? use : `<g clip-path="url(#splash-stage)">${use}</g>`;
});
const svg = [
  `<svg id="splash" viewBox="${-w / 2} ${-h / 2} ${w} ${h}" preserveAspectRatio="xMidYMid meet" aria-hidden="true">`,
  '<defs>',
  `<clipPath id="splash-stage"><rect x="${-w / 2}" y="${-h / 2}" width="${w}" height="${h}"/></clipPath>`,
  ...[...arts.values()].map((a) => a.symbol),
  '</defs>',
  `<rect x="-100000" y="-100000" width="200000" height="200000" fill="${hex(scene.background || [0, 0, 0])}"/>`,
  ...uses,
  '</svg>',
].join('\n');

const page = fs.readFileSync(pageIn, 'utf8');
const marker = '<!--splash-->';
if (!page.includes(marker)) fail(`${pageIn}: no ${marker}`);
fs.writeFileSync(pageOut, page.replace(marker, () => svg));
