// The page's side of the program, run before it starts: where the preferences last, and what to run, read from
// the address: index.html plays; index.html?session=NAME runs the shipped sessions/NAME.session and
// index.html?session-url=PATH a script fetched from this same site, both exactly as `dollcake --session` does,
// their lines on the console.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var params = new URLSearchParams(location.search);
  var session = params.get('session');
  var sessionUrl = params.get('session-url');
  FS.mkdir('/prefs');
  FS.mount(IDBFS, {}, '/prefs');
  ENV.XDG_DATA_HOME = '/prefs';
  addRunDependency('prefs');
  FS.syncfs(true, function (err) {
    if (err) console.error('dollcake: stored preferences cannot be read: ' + err);
    removeRunDependency('prefs');
  });

  var args = [];
  if (session !== null) {
    // A name, not a path: nothing outside the shipped sessions can be named this way.
    if (!/^[A-Za-z0-9_-]+$/.test(session)) {
      console.log(session + ': no such session script');
      args = null;
    } else {
      args = ['--session', 'sessions/' + session + '.session', '--shots', '/shots'];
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
          FS.mkdirTree('/fetched');
          FS.writeFile(name, text);
        })
        .catch(function (e) {
          console.log(sessionUrl + ': cannot fetch the script: ' + e.message);
          args = null;
        })
        .finally(function () { removeRunDependency('session-url'); });
    }
  }
  Module.onRuntimeInitialized = function () {
    FS.chdir('/dollcake');  // so a session's lines name its file as they do natively: sessions/NAME.session
    if (args !== null) callMain(args);
    Module.finished = true;  // a session has run to its end (its last line is on the console)
  };
});

// Written through after every change of a preference or a photo, so a reload or a closed tab keeps it.
Module.persistFiles = (function () {
  var busy = false, again = false;
  function run() {
    busy = true;
    FS.syncfs(false, function (err) {
      if (err) console.error('dollcake: stored files cannot be written: ' + err);
      busy = false;
      if (again) {
        again = false;
        run();
      } else if (Module.onFilesPersisted) {
        Module.onFilesPersisted();
      }
    });
  }
  return function () {
    if (busy) again = true;
    else run();
  };
})();
