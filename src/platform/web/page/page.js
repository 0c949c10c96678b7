// The page's side before the program loads: where its files are (their names carry their content
// hash, see scripts/web) and what to show when it cannot start.
var sosFiles = (function(script) {
  return {'sos.wasm': script.dataset.wasm, 'sos.data': script.dataset.data};
})(document.currentScript);
var Module = {
  locateFile: function(name) { return sosFiles[name] || name; },
  printErr: function(text) { console.warn(text); },
  onAbort: function(what) {
    document.getElementById('status').textContent = 'The game stopped: ' + what;
    document.documentElement.removeAttribute('data-sos');
  },
};
