// The browser side of the web build's HTTP GET (BrowserFetch.cpp): the page's fetch, answered
// through sosh_fetch_done with the status and body, or a network error.
mergeInto(LibraryManager.library, {
  $SosFetch: {controllers: {}},

  sosh_fetch__deps: ['$SosFetch', 'malloc', '$stringToNewUTF8'],
  sosh_fetch: function(id, urlPtr) {
    var url = UTF8ToString(urlPtr);
    var controller = new AbortController();
    SosFetch.controllers[id] = controller;
    var answer = function(kind, status, bytes, error) {
      if (!SosFetch.controllers[id]) return;
      delete SosFetch.controllers[id];
      var body = 0, length = 0;
      if (bytes) {
        length = bytes.length;
        body = _malloc(Math.max(1, length));
        HEAPU8.set(bytes, body);
      }
      Module['_sosh_fetch_done'](id, kind, status, body, length, error ? stringToNewUTF8(error) : 0);
      // The page hears of it too (Module.onNetworkEvent), so a game waiting idle runs a frame.
      if (typeof Module['onNetworkEvent'] === 'function') Module['onNetworkEvent']();
    };
    fetch(url, {signal: controller.signal, cache: 'no-store', credentials: 'omit'})
      .then(function(response) {
        return response.arrayBuffer().then(function(buffer) { answer(0, response.status, new Uint8Array(buffer), null); });
      })
      .catch(function(error) { answer(1, 0, null, String(error && error.message || error)); });
  },

  sosh_abort__deps: ['$SosFetch'],
  sosh_abort: function(id) {
    var controller = SosFetch.controllers[id];
    if (!controller) return;
    delete SosFetch.controllers[id];
    controller.abort();
  },
});
