// The browser side of the web platform: the canvas and its drawing, pictures and text, Web Audio,
// the storage folder's sync with IndexedDB, the text field over the game's name field, links and
// the share sheet. The C++ side (WebRunner, CanvasRenderer, WebAudio, WebDevice) calls these
// functions; it never touches the page otherwise. Coordinates are canvas pixels from the top left.

mergeInto(LibraryManager.library, {
  $SosWeb__deps: ['$FS'],
  $SosWeb: {
    canvas: null,
    ctx: null,
    images: {},      // file -> {img, ready, failed}
    tinted: {},      // file|w|h|rgb -> canvas
    tintedCount: 0,
    audio: null,     // AudioContext, made on the first touch
    master: null,
    masterVolume: 1, // the game's last global volume, for a master made after it was set
    buffers: {},     // file -> AudioBuffer, or 'loading', or 'failed'
    voices: {},      // id -> {source, gain, file, loop, volume, ended}
    nextVoice: 1,
    syncing: false,
    syncAgain: false,
    field: null,
    fontFamily: 'SosSans, sans-serif',
    redraw: function() { if (Module['_sosw_redraw']) Module['_sosw_redraw'](); },
    colour: function(r, g, b, a) {
      return 'rgba(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ',' + a + ')';
    },
    mimeOf: function(file) {
      if (/\.svg$/i.test(file)) return 'image/svg+xml';
      if (/\.jpe?g$/i.test(file)) return 'image/jpeg';
      return 'image/png';
    },
    image: function(file) {
      var entry = SosWeb.images[file];
      if (entry) return entry;
      entry = SosWeb.images[file] = {img: new Image(), ready: false, failed: false};
      try {
        var bytes = FS.readFile(file);
        var url = URL.createObjectURL(new Blob([bytes], {type: SosWeb.mimeOf(file)}));
        entry.img.onload = function() { entry.ready = true; URL.revokeObjectURL(url); SosWeb.redraw(); };
        entry.img.onerror = function() { entry.failed = true; URL.revokeObjectURL(url); };
        entry.img.src = url;
      } catch (e) {
        entry.failed = true;
      }
      return entry;
    },
    // An image multiplied by a colour, as the desktop's texture colour modulation draws it.
    tint: function(file, img, w, h, r, g, b) {
      w = Math.max(1, Math.ceil(w)); h = Math.max(1, Math.ceil(h));
      var key = file + '|' + w + '|' + h + '|' + r + '|' + g + '|' + b;
      var c = SosWeb.tinted[key];
      if (c) return c;
      if (SosWeb.tintedCount > 256) { SosWeb.tinted = {}; SosWeb.tintedCount = 0; }
      c = document.createElement('canvas');
      c.width = w; c.height = h;
      var x = c.getContext('2d');
      x.drawImage(img, 0, 0, w, h);
      x.globalCompositeOperation = 'multiply';
      x.fillStyle = SosWeb.colour(r, g, b, 1);
      x.fillRect(0, 0, w, h);
      x.globalCompositeOperation = 'destination-in';
      x.drawImage(img, 0, 0, w, h);
      SosWeb.tinted[key] = c;
      SosWeb.tintedCount++;
      return c;
    },
    font: function(px, bold) { return (bold ? 'bold ' : '') + px + 'px ' + SosWeb.fontFamily; },
    // Lines of text broken at line breaks and, with a width, between words.
    wrap: function(ctx, text, width) {
      var lines = [];
      text.split('\n').forEach(function(paragraph) {
        if (width <= 0) { lines.push(paragraph); return; }
        var words = paragraph.split(' ');
        var line = '';
        words.forEach(function(word) {
          var candidate = line ? line + ' ' + word : word;
          if (line && ctx.measureText(candidate).width > width) { lines.push(line); line = word; }
          else line = candidate;
        });
        lines.push(line);
      });
      return lines;
    },
    widest: function(ctx, text) {
      var most = 0;
      text.split('\n').forEach(function(line) { most = Math.max(most, ctx.measureText(line).width); });
      return most;
    },
    resumeAudio: function() {
      if (!SosWeb.audio) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        SosWeb.audio = new Context();
        SosWeb.master = SosWeb.audio.createGain();
        SosWeb.master.gain.value = SosWeb.masterVolume;
        SosWeb.master.connect(SosWeb.audio.destination);
      }
      if (SosWeb.audio.state === 'suspended') SosWeb.audio.resume().then(SosWeb.startWaiting, function() {});
      else SosWeb.startWaiting();
    },
    // Starts the voices kept while the page could not sound (see sosw_audio_play); one whose file
    // does not decode ends, and the game lets it go.
    startWaiting: function() {
      for (var id in SosWeb.voices) {
        var v = SosWeb.voices[id];
        if (v.source || v.ended) continue;
        var b = SosWeb.buffer(v.file);
        if (b === 'failed') v.ended = true;
        else if (b instanceof AudioBuffer) SosWeb.startVoice(v);
        // Still decoding: the decoder starts it.
      }
    },
    buffer: function(file) {
      var b = SosWeb.buffers[file];
      if (b || !SosWeb.audio) return b;
      SosWeb.buffers[file] = 'loading';
      try {
        var bytes = FS.readFile(file);
        SosWeb.audio.decodeAudioData(bytes.slice().buffer, function(decoded) {
          SosWeb.buffers[file] = decoded;
          for (var id in SosWeb.voices) {
            var v = SosWeb.voices[id];
            if (v.file === file && !v.source && !v.ended) SosWeb.startVoice(v);
          }
        }, function() { SosWeb.buffers[file] = 'failed'; });
      } catch (e) {
        SosWeb.buffers[file] = 'failed';
      }
      return SosWeb.buffers[file];
    },
    startVoice: function(v) {
      var b = SosWeb.buffers[v.file];
      if (!(b instanceof AudioBuffer)) return;
      v.source = SosWeb.audio.createBufferSource();
      v.source.buffer = b;
      v.source.loop = v.loop;
      v.gain = SosWeb.audio.createGain();
      v.gain.gain.value = v.volume;
      v.source.connect(v.gain);
      v.gain.connect(SosWeb.master);
      v.source.onended = function() { v.ended = true; };
      v.source.start();
    },
  },

  sosw_start__deps: ['$SosWeb', 'sosw_storage_sync'],
  sosw_start: function(regularFile, boldFile) {
    var canvas = document.getElementById('canvas');
    SosWeb.canvas = canvas;
    SosWeb.ctx = canvas.getContext('2d', {alpha: false});
    var unlock = function() { SosWeb.resumeAudio(); };
    ['pointerdown', 'touchend', 'keydown'].forEach(function(name) { window.addEventListener(name, unlock, true); });
    // The page's back (the browser's Back button, a phone's back gesture) is the game's back key:
    // one history entry is kept pushed so that Back stays on the page.
    history.pushState({sos: true}, '');
    window.addEventListener('popstate', function() {
      history.pushState({sos: true}, '');
      if (Module['_sosw_back']) Module['_sosw_back']();
    });
    var sync = function() { _sosw_storage_sync(); };
    document.addEventListener('visibilitychange', function() {
      if (document.hidden) sync();
      SosWeb.redraw();
    });
    window.addEventListener('pagehide', sync);
    window.addEventListener('resize', SosWeb.redraw);
    // The font comes from the asset pack and must be ready before the first frame's text.
    var faces = [[UTF8ToString(regularFile), 'normal'], [UTF8ToString(boldFile), 'bold']];
    var loads = faces.map(function(face) {
      try {
        var font = new FontFace('SosSans', FS.readFile(face[0]).buffer, {weight: face[1]});
        document.fonts.add(font);
        return font.load();
      } catch (e) {
        return Promise.resolve();
      }
    });
    Promise.all(loads).catch(function() {}).then(function() { Module['_sosw_ready'](); });
  },

  // The canvas's size in device pixels for its size on the page; changes the canvas to match.
  sosw_fit_canvas__deps: ['$SosWeb'],
  sosw_fit_canvas: function(sizePtr) {
    var canvas = SosWeb.canvas;
    var ratio = window.devicePixelRatio || 1;
    var rect = canvas.getBoundingClientRect();
    var w = Math.max(1, Math.round(rect.width * ratio));
    var h = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    HEAPF64[sizePtr >> 3] = w;
    HEAPF64[(sizePtr >> 3) + 1] = h;
    HEAPF64[(sizePtr >> 3) + 2] = rect.width > 0 ? w / rect.width : ratio;
  },

  sosw_begin__deps: ['$SosWeb'],
  sosw_begin: function(r, g, b) {
    var ctx = SosWeb.ctx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = SosWeb.colour(r, g, b, 1);
    ctx.fillRect(0, 0, SosWeb.canvas.width, SosWeb.canvas.height);
    ctx.save();
  },

  sosw_clip__deps: ['$SosWeb'],
  sosw_clip: function(x, y, w, h) {
    var ctx = SosWeb.ctx;
    ctx.restore();
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
  },

  sosw_frame_drawn: function(count, inputs) {
    if (typeof Module['onFrameDrawn'] === 'function') Module['onFrameDrawn'](count, inputs);
  },

  sosw_frame_timed: function(ms) {
    if (typeof Module['onFrameTimed'] === 'function') Module['onFrameTimed'](ms);
  },

  sosw_end__deps: ['$SosWeb'],
  sosw_end: function() { SosWeb.ctx.restore(); },

  // One picture or colour box. Box x, y, w, h; turned by `angle` radians clockwise about the
  // pivot (px, py), mirrored by flipX/flipY; tinted by r, g, b and faded by a. With a fan
  // (count points of x, y in the box's unit square, v up) only that polygon is shown.
  // Answers 0 when the picture is not decoded yet (a redraw follows when it is), else 1.
  sosw_draw__deps: ['$SosWeb'],
  sosw_draw: function(filePtr, x, y, w, h, angle, px, py, flipX, flipY, r, g, b, a, fanPtr, count) {
    var ctx = SosWeb.ctx;
    var source = null;
    if (filePtr) {
      var file = UTF8ToString(filePtr);
      var entry = SosWeb.image(file);
      if (entry.failed) return 1;
      if (!entry.ready) return 0;
      source = (r < 1 || g < 1 || b < 1) ? SosWeb.tint(file, entry.img, w, h, r, g, b) : entry.img;
    }
    ctx.save();
    ctx.globalAlpha = a;
    if (angle !== 0 || flipX || flipY) {
      ctx.translate(px, py);
      if (angle !== 0) ctx.rotate(angle);
      ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
      ctx.translate(-px, -py);
    }
    if (count >= 3) {
      ctx.beginPath();
      for (var i = 0; i < count; i++) {
        var u = HEAPF32[(fanPtr >> 2) + 2 * i];
        var v = HEAPF32[(fanPtr >> 2) + 2 * i + 1];
        var sx = x + u * w, sy = y + (1 - v) * h;
        if (i === 0) ctx.moveTo(sx, sy); else ctx.lineTo(sx, sy);
      }
      ctx.closePath();
      ctx.clip();
    }
    if (source) {
      ctx.drawImage(source, x, y, w, h);
    } else {
      ctx.fillStyle = SosWeb.colour(r, g, b, 1);
      ctx.fillRect(x, y, w, h);
    }
    ctx.restore();
    return 1;
  },

  // Text in a box, centred on its middle line: wrapped to the box's width, or (minPx > 0) on one
  // line at the largest size from px down to minPx that fits, cut with an ellipsis if even that
  // does not. align: 0 left, 1 centre, 2 right. Answers the widest line's width.
  sosw_text__deps: ['$SosWeb'],
  sosw_text: function(textPtr, px, minPx, bold, r, g, b, a, align, x, y, w, h) {
    var ctx = SosWeb.ctx;
    var text = UTF8ToString(textPtr);
    ctx.save();
    ctx.globalAlpha = a;
    ctx.fillStyle = SosWeb.colour(r, g, b, 1);
    ctx.textBaseline = 'middle';
    var lines;
    if (minPx > 0) {
      ctx.font = SosWeb.font(px, bold);
      while (px > minPx && SosWeb.widest(ctx, text) > w) { px--; ctx.font = SosWeb.font(px, bold); }
      if (SosWeb.widest(ctx, text) > w) {
        var chars = Array.from(text.split('\n')[0]);
        while (chars.length && ctx.measureText(chars.join('') + '\u2026').width > w) chars.pop();
        text = chars.join('') + '\u2026';
      }
      lines = text.split('\n');
    } else {
      ctx.font = SosWeb.font(px, bold);
      lines = SosWeb.wrap(ctx, text, w);
    }
    var lineHeight = Math.round(px * 1.17);
    var top = y + h / 2 - lineHeight * lines.length / 2 + lineHeight / 2;
    ctx.textAlign = align === 1 ? 'center' : align === 2 ? 'right' : 'left';
    var at = align === 1 ? x + w / 2 : align === 2 ? x + w : x;
    var widest = 0;
    for (var i = 0; i < lines.length; i++) {
      ctx.fillText(lines[i], Math.round(at), Math.round(top + i * lineHeight));
      widest = Math.max(widest, ctx.measureText(lines[i]).width);
    }
    ctx.restore();
    return widest;
  },

  // ---- sound ----
  sosw_audio_play__deps: ['$SosWeb'],
  sosw_audio_play: function(filePtr, loop, volume) {
    // Before the page may sound (its first touch or key), a looped voice (the music, playing from
    // the first frame) waits and starts then; anything shorter would come late, and is skipped.
    var running = SosWeb.audio && SosWeb.audio.state === 'running';
    if (!running && !loop) return 0;
    var file = UTF8ToString(filePtr);
    if (running && SosWeb.buffer(file) === 'failed') return 0;
    var id = SosWeb.nextVoice++;
    var v = {source: null, gain: null, file: file, loop: !!loop, volume: volume, ended: false};
    SosWeb.voices[id] = v;
    if (running) SosWeb.startVoice(v);
    return id;
  },
  sosw_audio_stop__deps: ['$SosWeb'],
  sosw_audio_stop: function(id) {
    var v = SosWeb.voices[id];
    if (!v) return;
    if (v.source) { try { v.source.stop(); } catch (e) {} }
    v.ended = true;
    delete SosWeb.voices[id];
  },
  sosw_audio_volume__deps: ['$SosWeb'],
  sosw_audio_volume: function(id, volume) {
    var v = SosWeb.voices[id];
    if (!v) return;
    v.volume = volume;
    if (v.gain) v.gain.gain.value = volume;
  },
  sosw_audio_playing__deps: ['$SosWeb'],
  sosw_audio_playing: function(id) {
    var v = SosWeb.voices[id];
    if (!v) return 0;
    if (v.ended) { delete SosWeb.voices[id]; return 0; }
    return 1;
  },
  sosw_audio_master__deps: ['$SosWeb'],
  sosw_audio_master: function(volume) {
    SosWeb.masterVolume = volume;
    if (SosWeb.master) SosWeb.master.gain.value = volume;
  },

  // ---- storage: the data folder lives in IndexedDB ----
  sosw_storage_sync__deps: ['$SosWeb', '$FS', 'sosw_storage_sync'],
  sosw_storage_sync: function() {
    if (SosWeb.syncing) { SosWeb.syncAgain = true; return; }
    SosWeb.syncing = true;
    FS.syncfs(false, function(error) {
      SosWeb.syncing = false;
      if (error) console.warn('the game\'s data was not saved in the browser: ' + error);
      if (SosWeb.syncAgain) { SosWeb.syncAgain = false; _sosw_storage_sync(); }
      else if (Module['onStorageSynced']) Module['onStorageSynced']();
    });
  },
  sosw_storage_busy__deps: ['$SosWeb'],
  sosw_storage_busy: function() { return SosWeb.syncing ? 1 : 0; },

  // ---- the name field: a real text input over it, for phone keyboards ----
  sosw_field__deps: ['$SosWeb', '$stringToNewUTF8'],
  sosw_field: function(show, x, y, w, h, ratio) {
    var field = SosWeb.field;
    if (!field) {
      field = SosWeb.field = document.createElement('input');
      field.type = 'text';
      field.autocomplete = 'off';
      field.setAttribute('aria-label', 'name');
      field.style.cssText = 'position:fixed;opacity:0;border:0;padding:0;margin:0;font-size:16px;';
      field.addEventListener('input', function() {
        if (field.value) { Module['_sosw_type'](stringToNewUTF8(field.value)); field.value = ''; }
      });
      field.addEventListener('keydown', function(e) {
        if (e.key === 'Backspace') { Module['_sosw_key'](1); e.preventDefault(); }
        else if (e.key === 'Enter') { Module['_sosw_key'](2); e.preventDefault(); }
        else if (e.key === 'Escape') { Module['_sosw_key'](3); e.preventDefault(); }
      });
      document.body.appendChild(field);
    }
    if (!show) { if (document.activeElement === field) field.blur(); field.style.display = 'none'; return; }
    var rect = SosWeb.canvas.getBoundingClientRect();
    field.style.display = 'block';
    field.style.left = (rect.left + x / ratio) + 'px';
    field.style.top = (rect.top + y / ratio) + 'px';
    field.style.width = (w / ratio) + 'px';
    field.style.height = (h / ratio) + 'px';
    if (document.activeElement !== field) field.focus({preventScroll: true});
  },

  sosw_page_hidden: function() { return document.hidden ? 1 : 0; },

  // ---- links and sharing ----
  sosw_open_url: function(urlPtr) { window.open(UTF8ToString(urlPtr), '_blank', 'noopener'); },
  sosw_share: function(subjectPtr, bodyPtr) {
    var subject = UTF8ToString(subjectPtr), body = UTF8ToString(bodyPtr);
    if (navigator.share) { navigator.share({title: subject, text: body}).catch(function() {}); return; }
    if (navigator.clipboard) navigator.clipboard.writeText(body).catch(function() {});
  },
  sosw_user_agent__deps: ['$stringToNewUTF8'],
  sosw_user_agent: function() { return stringToNewUTF8(navigator.userAgent); },
  sosw_random_id__deps: ['$stringToNewUTF8'],
  sosw_random_id: function() {
    var bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return stringToNewUTF8(Array.from(bytes, function(b) { return ('0' + b.toString(16)).slice(-2); }).join(''));
  },
  sosw_origin__deps: ['$stringToNewUTF8'],
  sosw_origin: function() { return stringToNewUTF8(location.origin + '/'); },
  sosw_query__deps: ['$stringToNewUTF8'],
  sosw_query: function() { return stringToNewUTF8(location.search); },
});
