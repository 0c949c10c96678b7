// Runs inside the program before it starts: the data folder comes back from IndexedDB first, and
// the page gets its driver and its hooks.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('sos-data');
  FS.syncfs(true, function(error) {
    if (error) console.warn('the game\'s saved data could not be read: ' + error);
    removeRunDependency('sos-data');
  });
});

// window.sosDrive("tap Canvas/Panel/Button"): one driver command, answered with the JSON line of
// `sos --headless --drive`.
window.sosDrive = function(line) { return Module['ccall']('sosw_drive', 'string', ['string'], [String(line)]); };
// Saves the preferences and resolves once the data folder is back in IndexedDB.
window.sosSync = function() {
  return new Promise(function(resolve) {
    Module['onStorageSynced'] = function() { Module['onStorageSynced'] = null; resolve(); };
    Module['_sosw_flush']();
  });
};
// A network report (a WebSocket frame, a fetch's answer) wakes the game to handle it.
Module['onNetworkEvent'] = function() { Module['_sosw_wake'](); };
// The work of the last real-time frames, in milliseconds (for bench/run-web).
window.sosFrameTimes = [];
Module['onFrameTimed'] = function(ms) {
  if (window.sosFrameTimes.push(ms) > 2000) window.sosFrameTimes.shift();
};
// Frames drawn so far, and the page's input events (pointer, touch, keys) the game has taken.
window.sosFrames = 0;
window.sosInputs = 0;
Module['onFrameDrawn'] = function(count, inputs) {
  window.sosFrames = count;
  window.sosInputs = inputs;
  if (count === 1) {
    window.sosFirstFrame = performance.now();
    document.documentElement.setAttribute('data-sos', 'running');
  }
};
