// The page's side of the program, run before it starts: where the preferences last, and what to run, read from
// the address: index.html plays; index.html?session=NAME runs the shipped sessions/NAME.session and
// index.html?session-url=PATH a script fetched from this same site, both exactly as `dollcake --session` does,
// their lines on the console.
// Run as soon as the loader has run, not after the program is compiled: reading the stored preferences and
// fetching a session script overlap the compile.
// Needs Module.gameFiles (where the game's data is, the first scene's pictures), which the build writes before this
// from the scene data (web/web.cmake).
Module.preInit = Module.preInit || [];
Module.preInit.push(function () {
  var params = new URLSearchParams(location.search);
  var session = params.get('session');
  var sessionUrl = params.get('session-url');
  // The data package's files are laid out as soon as it has arrived, while the program still compiles, rather than
  // after: the page makes the program's memory itself (-sIMPORTED_MEMORY), which is all the file system needs.
  // Without that memory the loader lays them out later, as it would anyway.
  if (typeof HEAP8 !== 'undefined' && HEAP8) {
    (Module.preRun || []).slice().forEach(function (f) {
      if (f.name === 'runWithFS') {
        Module.preRun.splice(Module.preRun.indexOf(f), 1);
        Module.FS_createDataFile = packagedFile;  // the package's own files only: they are laid out when it arrives
        f();
      }
    });
  }
  // Two stored folders: the preferences, read before the game starts, and the photos (up to 60 pictures, too
  // many to wait for), read beside the start in play. A session waits for both: its photos may be the player's.
  storedFolder('/prefs', true);
  ENV.XDG_DATA_HOME = '/prefs';
  ENV.ENG_LANGUAGES = pageLanguages();
  storedFolder('/photos', session !== null || sessionUrl !== null);
  ENV.XDG_PICTURES_DIR = '/photos';
  // The page opened the preferences' database already (index.html): read through that connection when it is the
  // one this layer would open, else as before.
  Promise.resolve(Module.storage).then(function (db) {
    if (db && db.version === IDBFS.DB_VERSION && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME) &&
        !IDBFS.dbs['/prefs']) {
      IDBFS.dbs['/prefs'] = db;
    } else if (db) {
      db.close();
    }
    readStored('/prefs', 5);
  });
  readStored('/photos', 5);

  var args = [];
  if (session !== null) {
    // A name, not a path: nothing outside the shipped sessions can be named this way.
    if (!/^[A-Za-z0-9_-]+$/.test(session)) {
      console.log(session + ': no such session script');
      args = null;
    } else {
      args = ['--session', 'sessions/' + session + '.session', '--shots', '/shots'];
      // The scripts are files beside the page, not in its data: fetched only when one is asked for. One that
      // cannot be fetched is not there, and the program says so as it does natively.
      addRunDependency('session');
      fetch('sessions/' + session + '.session')
        .then(function (r) { return r.ok ? r.text() : null; })
        .then(function (text) {
          if (text === null) return;
          Module.preRun = Module.preRun || [];
          Module.preRun.push(function () {
            FS.mkdirTree(Module.gameFiles.root + '/sessions');
            FS.writeFile(Module.gameFiles.root + '/sessions/' + session + '.session', text);
          });
        })
        .catch(function () {})
        .finally(function () { removeRunDependency('session'); });
    }
  } else if (sessionUrl !== null) {
    var url = new URL(sessionUrl, location.href);
    if (url.origin !== location.origin) {
      // Only this site's own scripts run here.
      console.log(sessionUrl + ': a session script must come from this site');
      args = null;
    } else {
      var name = '/fetched/' + (url.pathname.split('/').pop() || 'script.session');
      args = ['--session', name, '--shots', '/shots'];
      addRunDependency('session-url');
      fetch(url.href, {cache: 'no-store'})
        .then(function (r) {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.text();
        })
        .then(function (text) {
          // The fetch can end before the program's memory exists (the compile still running): the file system
          // can take the script only from the run's first step on, which this dependency holds back until now.
          Module.preRun = Module.preRun || [];
          Module.preRun.push(function () {
            FS.mkdirTree('/fetched');
            FS.writeFile(name, text);
          });
        })
        .catch(function (e) {
          console.log(sessionUrl + ': cannot fetch the script: ' + e.message);
          args = null;
        })
        .finally(function () { removeRunDependency('session-url'); });
    }
  }
  if (args !== null && !args.length) {
    // The sound's context is SDL's own, made when the game opens its sound after the first frame (src/main.cpp):
    // making it costs tens of milliseconds. So is the drawing context, made by the game's window at the canvas's
    // size: the browser compiles the program as it needs each part, so the page's main thread never waits for the
    // compile, and a context made here only had to be sized again (the program's first frame came some 9 ms later).
    // The first scene's pictures are read before the program starts, once the data package's files are there:
    // drawing them when the game asks for them is then all that is left.
    // Which files those are, the build wrote from the scene data (Module.gameFiles).
    var pictures = Module.gameFiles.firstPictures;
    (function readFirstScene() {
      if (Module.calledRun) return;
      // The package's files are laid out all at once.
      if (!FS.analyzePath(pictures[0]).exists) {
        setTimeout(readFirstScene, 4);
        return;
      }
      Module.svgPictures.readAhead(pictures);
    })();
  }
  Module.onRuntimeInitialized = function () {
    FS.chdir(Module.gameFiles.root);  // so a session's lines name its file as they do natively: sessions/NAME.session
    if (args !== null && args.length && Module.onShown) Module.onShown();
    if (args !== null) callMain(args);
    Module.finished = true;  // a session has run to its end (its last line is on the console)
  };
});

// One file of the data package, as the loader would make it (its mode, its bytes a view into the package),
// but straight in its folder: the general way looks up every folder of its path again and opens the file to write
// it, a good part of the page's work before the program can start with some 350 files. Anything unexpected (a
// folder not yet made, a name taken) goes the general way.
var packagedFolders = {};
function packagedFile(parent, name, data, canRead, canWrite, canOwn) {
  var path = name ? parent + '/' + name : parent;
  var cut = path.lastIndexOf('/');
  var folderPath = path.slice(0, cut) || '/', file = path.slice(cut + 1);
  try {
    var folder = packagedFolders[folderPath] || (packagedFolders[folderPath] = FS.lookupPath(folderPath).node);
    if (folder.mount.type !== MEMFS || !canOwn || !file || FS.isMountpoint(folder)) throw 0;
    if (Object.prototype.hasOwnProperty.call(folder.contents, file)) throw 0;
    var mode = (FS.getMode(canRead, canWrite) & 4095) | 32768 /* a regular file */ | 146 /* writable */;
    var node = folder.node_ops.mknod(folder, file, mode, 0);
    node.stream_ops.write({node: node}, data, 0, data.length, 0, true);
  } catch (e) {
    FS.createDataFile(parent, name, data, canRead, canWrite, canOwn);
  }
}

// The folders kept in the browser's storage (IndexedDB), by mount point: a folder is written back only once it
// has been read, since writing it before would remove what is stored.
var stored = {};

function storedFolder(point, holdsStart) {
  FS.mkdir(point);
  FS.mount(IDBFS, {}, point);
  stored[point] = {read: false, holdsStart: holdsStart};
  if (holdsStart) addRunDependency('stored ' + point);
}

function syncStored(point, populate, done) {
  var mount = FS.lookupPath(point).node.mount;
  mount.type.syncfs(mount, populate, done);
}

// A read can fail while the previous page is still closing its storage. Writing after a failed read would replace
// what is stored with nothing (or the defaults), so the read is tried again, and if it never succeeds that folder
// is not written back this visit.
function readStored(point, tries) {
  var f = stored[point];
  syncStored(point, true, function (err) {
    if (err && tries > 1) {
      setTimeout(function () { readStored(point, tries - 1); }, 100);
      return;
    }
    if (err) console.error('dollcake: stored files in ' + point + ' cannot be read: ' + err);
    else f.read = true;
    if (f.holdsStart) removeRunDependency('stored ' + point);
  });
}

// The program's lines: its output and ordinary log lines on the console's log, its errors on its error level.
// A line written after a file waits until that file is stored: "photo kept" is true when it is read, even if the
// tab is closed at once.
// The last lines are also kept in the page (Module.recentLines: [level, text]), for test drivers that cannot read
// the console.
var heldLines = null;
Module.recentLines = [];
function putLine(level, text) {
  console[level](text);
  Module.recentLines.push([level, text]);
  if (Module.recentLines.length > 4000) Module.recentLines.splice(0, 1000);
}
function say(level, text) {
  if (heldLines) heldLines.push([level, text]);
  else putLine(level, text);
}
Module.print = function (text) { say('log', text); };
Module.printErr = function (text) {
  say(/^(error: |dollcake: )/.test(text) ? 'error' : /^warning: /i.test(text) ? 'warn' : 'log', text);
};

// Written through after every change of a preference or a photo, so a reload or a closed tab keeps it.
Module.persistFiles = (function () {
  var busy = false, again = false;
  function run() {
    busy = true;
    var points = Object.keys(stored).filter(function (p) { return stored[p].read; });
    var left = points.length + 1;
    function one(err) {
      if (err) console.error('dollcake: stored files cannot be written: ' + err);
      if (--left) return;
      busy = false;
      if (again) {
        again = false;
        run();
        return;
      }
      var lines = heldLines || [];
      heldLines = null;
      lines.forEach(function (l) { putLine(l[0], l[1]); });
      if (Module.onFilesPersisted) Module.onFilesPersisted();
    }
    points.forEach(function (p) { syncStored(p, false, one); });
    one(null);
  }
  return function () {
    if (!Object.keys(stored).some(function (p) { return stored[p].read; })) return;
    heldLines = heldLines || [];
    if (busy) again = true;
    else run();
  };
})();

// Nobody sees the game (another tab in front, the screen locked, the page put away): the sound stops being pulled
// and the game's clock stands still until it is seen again, where it goes on as it was. The browser stops the
// frames of a hidden page, but not the sound, and a game that gets no frames cannot quiet it itself. Losing the
// focus only makes it quiet: the game sees that itself, as on the desktop.
(function () {
  var away = false, soundWasOn = false;
  function hide() {
    if (away || !Module.player) return;
    away = true;
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    soundWasOn = !!ctx && ctx.state === 'running';
    if (soundWasOn) ctx.suspend();
    Module._dollcake_hidden(Module.player, 1);
    Module.pauseMainLoop();
  }
  function show() {
    if (!away || document.visibilityState === 'hidden') return;
    away = false;
    if (!Module.player) return;  // the game was left meanwhile (its exit dialog)
    Module._dollcake_hidden(Module.player, 0);
    Module.resumeMainLoop();
    // Sound that never started (no tap yet) waits for the first tap as before.
    if (soundWasOn) Module.SDL2.audioContext.resume();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hide();
    else show();
  });
  window.addEventListener('pagehide', hide);
  window.addEventListener('pageshow', show);
})();

// Pictures the page draws for the game with the browser's own SVG renderer, between frames: the program has no
// threads here, and this renderer is many times faster than its own. A picture is drawn at the size asked for
// (w x h), or only the part of it at (x, y) of cw x ch when cw is not 0 (a backdrop bigger than the screen), its
// pixels kept (straight RGBA) until the game takes or forgets them; state: 0 on its way, 1 there, -1 failed.
Module.svgPictures = (function () {
  var next = 1;
  var all = {};
  var ahead = {};  // file -> its picture read ahead (readAhead), until it is asked for
  var aheadFiles = [];  // every file read ahead, for test drivers (readAheadOf)
  function image(path) {
    var img = new Image();
    // A data address: read at once, where a blob's goes through the browser first.
    img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(FS.readFile(path, {encoding: 'utf8'}));
    return img;
  }
  return {
    start: function (path, w, h, x, y, cw, ch) {
      if (typeof Image === 'undefined') return 0;
      if (!cw) x = 0, y = 0, cw = w, ch = h;
      var id = next++;
      var p = all[id] = {w: cw, h: ch, state: 0};
      function draw() {
        if (all[id] !== p) return release();  // forgotten meanwhile
        var c = null;
        try {
          c = document.createElement('canvas');
          c.width = cw;
          c.height = ch;
          var g = c.getContext('2d', {willReadFrequently: true});
          g.drawImage(img, -x, -y, w, h);  // the canvas's edges cut the rest away: only the part is drawn
          p.pixels = g.getImageData(0, 0, cw, ch).data;
          p.state = 1;
        } catch (e) {
          p.state = -1;
        }
        if (c) c.width = c.height = 0;
        release();
      }
      // The canvas's pixels (above) and the picture's address are let go now, not at the page's next garbage
      // collection, which may come long after the menu is up: some 20 MB at the menu.
      function release() {
        if (!img) return;
        img.onload = img.onerror = null;
        img.removeAttribute('src');
        img = null;
      }
      var img = ahead[path];
      delete ahead[path];
      if (img && img.complete && img.naturalWidth > 0) {
        Promise.resolve().then(draw);  // read already: drawn as soon as the program returns to the page
        return id;
      }
      if (!img || img.complete) {
        try {
          img = image(path);
        } catch (e) {
          p.state = -1;
          return id;
        }
      }
      img.onload = draw;
      img.onerror = function () {
        p.state = -1;
        release();
      };
      return id;
    },
    // Reads these files' pictures now, so that drawing them when they are asked for does not wait for that.
    readAhead: function (paths) {
      if (typeof Image === 'undefined') return;
      paths.forEach(function (path) {
        try {
          if (!ahead[path]) {
            ahead[path] = image(path);
            aheadFiles.push(path);
          }
        } catch (e) {
        }
      });
    },
    // What was read ahead, and what of it the game has not asked for yet.
    readAheadOf: function () { return {read: aheadFiles.slice(), waiting: Object.keys(ahead)}; },
    state: function (id) { return all[id] ? all[id].state : -1; },
    take: function (id, ptr, pitch) {
      var p = all[id];
      var row = p.w * 4;
      if (pitch === row) {
        HEAPU8.set(p.pixels, ptr);
      } else {
        for (var y = 0; y < p.h; ++y) HEAPU8.set(p.pixels.subarray(y * row, (y + 1) * row), ptr + y * pitch);
      }
    },
    forget: function (id) { delete all[id]; },
  };
})();

// The reader's languages, most wanted first, for the grown-ups' words (src/platform/services/locale.cpp): "de-DE:de:en".
function pageLanguages() {
  var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
  return Array.prototype.filter.call(list, function (l) { return /^[A-Za-z0-9-]{1,35}$/.test(l); }).join(':');
}
