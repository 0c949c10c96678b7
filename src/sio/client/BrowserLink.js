// The browser side of the web build's sio transport (BrowserLink.cpp): one page WebSocket per link,
// reporting through sosl_up, sosl_frame and sosl_down.
mergeInto(LibraryManager.library, {
  // Every report also tells the page (Module.onNetworkEvent), so a game waiting idle runs a frame.
  $SosSockets: {
    open: {},
    report: function(name, args) {
      Module[name].apply(null, args);
      if (typeof Module['onNetworkEvent'] === 'function') Module['onNetworkEvent']();
    },
  },

  sosl_open__deps: ['$SosSockets', 'malloc', '$stringToNewUTF8'],
  sosl_open: function(id, urlPtr) {
    var ws;
    try {
      ws = new WebSocket(UTF8ToString(urlPtr));
    } catch (e) {
      setTimeout(function() { SosSockets.report('_sosl_down', [id, 0, 0, stringToNewUTF8(String(e && e.message || e))]); }, 0);
      return;
    }
    ws.binaryType = 'arraybuffer';
    SosSockets.open[id] = ws;
    ws.onopen = function() { SosSockets.report('_sosl_up', [id]); };
    ws.onmessage = function(event) {
      var binary = typeof event.data !== 'string';
      var bytes = binary ? new Uint8Array(event.data) : null;
      var length = binary ? bytes.length : lengthBytesUTF8(event.data);
      var ptr = _malloc(length + 1);
      if (binary) HEAPU8.set(bytes, ptr);
      else stringToUTF8(event.data, ptr, length + 1);
      SosSockets.report('_sosl_frame', [id, ptr, length, binary ? 1 : 0]);
    };
    ws.onclose = function(event) {
      delete SosSockets.open[id];
      SosSockets.report('_sosl_down', [id, event.code, event.wasClean ? 1 : 0, stringToNewUTF8(event.reason || '')]);
    };
  },

  sosl_send__deps: ['$SosSockets'],
  sosl_send: function(id, ptr, length) {
    var ws = SosSockets.open[id];
    if (ws && ws.readyState === 1) ws.send(UTF8ToString(ptr, length));
  },

  // Closes with a normal close frame once what was sent is out; nothing more is reported.
  sosl_close__deps: ['$SosSockets'],
  sosl_close: function(id) {
    var ws = SosSockets.open[id];
    if (!ws) return;
    delete SosSockets.open[id];
    ws.onopen = ws.onmessage = ws.onclose = ws.onerror = null;
    try { ws.close(1000); } catch (e) {}
  },
});
