// The page side of the web platform: the display canvas, keys and focus, message dialogs and
// the program's windows as panels.
//
// The page that loads a program passes its element as Module.skStage; everything shown goes in
// there. The program's blocking calls sleep through Asyncify and are woken by callUserCallback, so
// that an exit() or a return from main after a wait ends the runtime and reaches Module.onExit.

var SkWebLibrary = {
  $SkWeb__deps: ['$callUserCallback'],
  $SkWeb: {
    ready: false,
    keys: null,
    events: [],
    focused: true,
    modal: 0,
    display: null,
    channel: null,
    listeners: [],
    stats: null,
    windows: {},     // number -> panel
    messages: [],    // window messages not yet taken by the program
    waiting: null,   // resumes a program asleep in sk_web_wait_event

    // KeyboardEvent.code to the keyboard snapshot's key codes (PC scan codes; extended keys + 128).
    codes: {
      Escape: 1, Digit1: 2, Digit2: 3, Digit3: 4, Digit4: 5, Digit5: 6, Digit6: 7, Digit7: 8,
      Digit8: 9, Digit9: 10, Digit0: 11, Minus: 12, Equal: 13, Backspace: 14, Tab: 15,
      KeyQ: 16, KeyW: 17, KeyE: 18, KeyR: 19, KeyT: 20, KeyY: 21, KeyU: 22, KeyI: 23, KeyO: 24,
      KeyP: 25, BracketLeft: 26, BracketRight: 27, Enter: 28, ControlLeft: 29, KeyA: 30,
      KeyS: 31, KeyD: 32, KeyF: 33, KeyG: 34, KeyH: 35, KeyJ: 36, KeyK: 37, KeyL: 38,
      Semicolon: 39, Quote: 40, Backquote: 41, ShiftLeft: 42, Backslash: 43, KeyZ: 44, KeyX: 45,
      KeyC: 46, KeyV: 47, KeyB: 48, KeyN: 49, KeyM: 50, Comma: 51, Period: 52, Slash: 53,
      ShiftRight: 54, NumpadMultiply: 55, AltLeft: 56, Space: 57, CapsLock: 58, F1: 59, F2: 60,
      F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68, NumLock: 69,
      ScrollLock: 70, Numpad7: 71, Numpad8: 72, Numpad9: 73, NumpadSubtract: 74, Numpad4: 75,
      Numpad5: 76, Numpad6: 77, NumpadAdd: 78, Numpad1: 79, Numpad2: 80, Numpad3: 81,
      Numpad0: 82, NumpadDecimal: 83, IntlBackslash: 86, F11: 87, F12: 88, F13: 100, F14: 101,
      F15: 102, KanaMode: 112, IntlRo: 115, Convert: 121, NonConvert: 123, IntlYen: 125,
      NumpadEqual: 141, MediaTrackPrevious: 144, MediaTrackNext: 153, NumpadEnter: 156,
      ControlRight: 157, AudioVolumeMute: 160, LaunchApp2: 161, MediaPlayPause: 162,
      MediaStop: 164, AudioVolumeDown: 174, AudioVolumeUp: 176, BrowserHome: 178,
      NumpadComma: 179, NumpadDivide: 181, PrintScreen: 183, AltRight: 184, Pause: 197,
      Home: 199, ArrowUp: 200, PageUp: 201, ArrowLeft: 203, ArrowRight: 205, End: 207,
      ArrowDown: 208, PageDown: 209, Insert: 210, Delete: 211, MetaLeft: 219, MetaRight: 220,
      ContextMenu: 221, Power: 222, Sleep: 223, WakeUp: 227, BrowserSearch: 229,
      BrowserFavorites: 230, BrowserRefresh: 231, BrowserStop: 232, BrowserForward: 233,
      BrowserBack: 234, LaunchApp1: 235, LaunchMail: 236, MediaSelect: 237
    },

    init: function() {
      if (SkWeb.ready) return;
      SkWeb.ready = true;
      SkWeb.keys = new Uint8Array(256);
      SkWeb.focused = typeof document == 'undefined' || document.hasFocus();
      SkWeb.stats = { presents: 0, convertMs: 0, showMs: 0, first: 0, last: 0 };
      Module['skStats'] = SkWeb.stats;
      Module['skRelease'] = SkWeb.release;
      Module['skQuit'] = SkWeb.quit;
      SkWeb.on(window, 'keydown', function(e) { SkWeb.key(e, true); });
      SkWeb.on(window, 'keyup', function(e) { SkWeb.key(e, false); });
      SkWeb.on(window, 'blur', function() { SkWeb.setFocus(false); });
      SkWeb.on(window, 'focus', function() { SkWeb.setFocus(true); });
      SkWeb.on(document, 'visibilitychange', function() { SkWeb.setFocus(!document.hidden && document.hasFocus()); });
    },

    on: function(target, type, handler) {
      target.addEventListener(type, handler);
      SkWeb.listeners.push([target, type, handler]);
    },

    // The page calls this when the program has ended (or is given up): nothing of it stays.
    release: function() {
      SkWeb.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
      SkWeb.listeners = [];
      if (SkWeb.display) SkWeb.display.element.remove();
      SkWeb.display = null;
      Object.keys(SkWeb.windows).forEach(function(n) { SkWeb.windows[n].element.remove(); });
      SkWeb.windows = {};
      SkWeb.messages = [];
      SkWeb.waiting = null;
      if (SkWeb.channel) SkWeb.channel.port1.close();
    },

    // The page ends the program from outside: seen at its next flip or event wait.
    quit: function() {
      if (SkWeb.display) SkWeb.events.push(2);
      SkWeb.post({ window: -1, message: 0x0012, quit: true });
    },

    stage: function() {
      return Module['skStage'] || (typeof document != 'undefined' ? document.body : null);
    },

    // Resumes the sleeping program, unless the page has given it up.
    wake: function(wakeUp, value) {
      if (Module['skAbandoned']) return;
      callUserCallback(function() { wakeUp(value); });
    },

    key: function(e, down) {
      if (SkWeb.modal) return;  // the message dialog has the keys
      var code = SkWeb.codes[e.code];
      if (code === undefined) return;
      if (SkWeb.display) {
        // The snapshot is the only reader of keys: no scrolling and no focus moves. The browser's
        // own keys (function keys, with Control or Meta) still work: reload, full screen, tools.
        if (!/^F\d+$/.test(e.code) && !e.ctrlKey && !e.metaKey) e.preventDefault();
        SkWeb.keys[code] = down ? 128 : 0;
      }
    },

    setFocus: function(focused) {
      if (focused === SkWeb.focused) return;
      SkWeb.focused = focused;
      // Keys released while the page had no focus never tell us so.
      SkWeb.keys.fill(0);
      if (SkWeb.display) SkWeb.events.push(focused ? 0 : 1);
    },

    // Text of the programs: 8-bit characters of the Western code page.
    text: function(ptr) {
      var end = ptr;
      while (HEAPU8[end]) ++end;
      return new TextDecoder('windows-1252').decode(HEAPU8.subarray(ptr, end));
    },

    // A message for the program's queue; wakes the program when it waits for one.
    post: function(m) {
      var last = SkWeb.messages[SkWeb.messages.length - 1];
      // Like the desktop's queue, mouse moves not yet taken count once.
      if (last && last.message === m.message && last.window === m.window &&
          (m.message === 0x200 || m.message === 0xA0)) return;
      SkWeb.messages.push(m);
      if (SkWeb.waiting) {
        var resume = SkWeb.waiting;
        SkWeb.waiting = null;
        resume();
      }
    },

    writeMessage: function(record, m) {
      var base = record >> 2;
      var flags = (m.shortcut ? 1 : 0) | (m.close ? 2 : 0) | (m.client ? 4 : 0) | (m.erase ? 8 : 0) | (m.quit ? 16 : 0);
      var fields = [m.window, m.message, flags, m.client ? m.client[0] : 0, m.client ? m.client[1] : 0];
      fields = fields.concat(m.erase || [0, 0, 0, 0]);
      for (var i = 0; i < fields.length; i++) HEAP32[base + i] = fields[i];
    },

    // The panel's outer size gives the client size; the frame is WebWindows' (web_platform.hpp).
    frame: { side: 8, top: 31, bottom: 8 },

    clientOf: function(w) {
      var f = SkWeb.frame;
      return [Math.max(0, w.outer[2] - 2 * f.side), Math.max(0, w.outer[3] - f.top - f.bottom)];
    },

    place: function(w) {
      var e = w.element.style;
      e.left = w.outer[0] + 'px';
      e.top = w.outer[1] + 'px';
      e.width = w.outer[2] + 'px';
      e.height = w.state === 'minimised' ? SkWeb.frame.top + 'px' : w.outer[3] + 'px';
      var client = SkWeb.clientOf(w);
      if (w.canvas.width !== client[0] || w.canvas.height !== client[1]) {
        w.canvas.width = client[0];
        w.canvas.height = client[1];
      }
    },

    // Minimise, maximise and restore, as the title bar's buttons ask.
    resize: function(w, target) {
      var wasMinimised = w.state === 'minimised';
      if (target === 'minimised') {
        w.restoreTo = w.state;
        w.state = 'minimised';
      } else if (target === 'restore') {
        w.state = w.restoreTo;
      } else if (target === 'maximised') {
        if (w.state === 'normal') w.normalOuter = w.outer.slice();
        var stage = SkWeb.stage();
        w.outer = [0, 0, stage.clientWidth, stage.clientHeight];
        w.state = 'maximised';
      } else {
        if (w.normalOuter) w.outer = w.normalOuter.slice();
        w.state = 'normal';
      }
      w.element.dataset.state = w.state;
      SkWeb.place(w);
      var client = SkWeb.clientOf(w);
      SkWeb.post({ window: w.number, message: 0x0005, client: client });
      // Shown again after being minimised, the whole client area is painted anew.
      if (wasMinimised && w.state !== 'minimised') {
        SkWeb.post({ window: w.number, message: 0x000F, erase: [0, 0, client[0], client[1]] });
      }
    },

    windowKey: function(w, e, down) {
      if (SkWeb.modal) return;
      if (e.key === 'Tab') {
        // The one keyboard shortcut moves the focus between controls; the panel has none.
        e.preventDefault();
        if (down) SkWeb.post({ window: w.number, message: 0x0100, shortcut: true });
        return;
      }
      var system = e.altKey || e.key === 'F10';
      if (system || e.key.startsWith('Arrow') || e.key === ' ') e.preventDefault();
      SkWeb.post({ window: w.number, message: down ? (system ? 0x0104 : 0x0100) : (system ? 0x0105 : 0x0101) });
      if (down && e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
        SkWeb.post({ window: w.number, message: 0x0102 });
      }
    },

    makeWindow: function(number, x, y, width, height, style, title) {
      var element = document.createElement('div');
      element.className = 'sk-window';
      element.tabIndex = 0;
      element.dataset.number = String(number);
      element.dataset.state = 'normal';
      var bar = document.createElement('div');
      bar.className = 'sk-titlebar';
      var caption = document.createElement('span');
      caption.className = 'sk-title';
      caption.textContent = title;
      bar.appendChild(caption);
      var w = { number: number, element: element, outer: [x, y, width, height], state: 'normal',
                normalOuter: null, restoreTo: 'normal' };
      var button = function(cls, label, text, action) {
        var b = document.createElement('button');
        b.className = cls;
        b.setAttribute('aria-label', label);
        b.textContent = text;
        b.tabIndex = -1;
        b.addEventListener('mousedown', function(e) { e.stopPropagation(); });
        b.addEventListener('click', function(e) { e.stopPropagation(); action(); });
        bar.appendChild(b);
      };
      if (style & 0x20000) {
        button('sk-minimise', 'Minimieren', '\u2013', function() {
          SkWeb.resize(w, w.state === 'minimised' ? 'restore' : 'minimised');
        });
      }
      if (style & 0x10000) {
        button('sk-maximise', 'Maximieren', '\u25a1', function() {
          if (w.state === 'minimised') SkWeb.resize(w, 'restore');
          else SkWeb.resize(w, w.state === 'maximised' ? 'normal' : 'maximised');
        });
      }
      // A close request is passed to the program; closing is the program's business.
      button('sk-close', 'Schlie\u00dfen', '\u00d7', function() {
        SkWeb.post({ window: number, message: 0x0010, close: true });
      });
      var canvas = document.createElement('canvas');
      canvas.className = 'sk-client';
      element.append(bar, canvas);
      w.canvas = canvas;
      w.ctx = canvas.getContext('2d', { alpha: false });

      // Dragging the title bar moves the panel; the program hears of it when the drag ends.
      bar.addEventListener('mousedown', function(e) {
        if (e.button !== 0 || w.state === 'maximised') return;
        e.preventDefault();
        element.focus();
        var startX = e.clientX, startY = e.clientY, from = w.outer.slice();
        var move = function(m) {
          w.outer[0] = from[0] + m.clientX - startX;
          w.outer[1] = from[1] + m.clientY - startY;
          SkWeb.place(w);
        };
        var up = function() {
          window.removeEventListener('mousemove', move);
          window.removeEventListener('mouseup', up);
          if (w.outer[0] !== from[0] || w.outer[1] !== from[1]) SkWeb.post({ window: number, message: 0x0003 });
        };
        window.addEventListener('mousemove', move);
        window.addEventListener('mouseup', up);
      });
      bar.addEventListener('dblclick', function() {
        if (w.state === 'minimised') SkWeb.resize(w, 'restore');
        else if (style & 0x10000) SkWeb.resize(w, w.state === 'maximised' ? 'normal' : 'maximised');
      });
      bar.addEventListener('mousemove', function() { SkWeb.post({ window: number, message: 0x00A0 }); });
      var mouse = { 0: [0x0201, 0x0202], 1: [0x0207, 0x0208], 2: [0x0204, 0x0205] };
      canvas.addEventListener('mousemove', function() { SkWeb.post({ window: number, message: 0x0200 }); });
      canvas.addEventListener('mousedown', function(e) {
        element.focus();
        if (mouse[e.button]) SkWeb.post({ window: number, message: mouse[e.button][0] });
      });
      canvas.addEventListener('mouseup', function(e) {
        if (mouse[e.button]) SkWeb.post({ window: number, message: mouse[e.button][1] });
      });
      canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      canvas.addEventListener('wheel', function(e) {
        e.preventDefault();
        SkWeb.post({ window: number, message: 0x020A });
      }, { passive: false });
      canvas.addEventListener('mouseleave', function() { SkWeb.post({ window: number, message: 0x02A3 }); });
      element.addEventListener('keydown', function(e) { SkWeb.windowKey(w, e, true); });
      element.addEventListener('keyup', function(e) { SkWeb.windowKey(w, e, false); });
      element.addEventListener('focus', function() { element.classList.add('sk-active'); SkWeb.post({ window: number, message: 0x0006 }); });
      element.addEventListener('blur', function() { element.classList.remove('sk-active'); SkWeb.post({ window: number, message: 0x0006 }); });
      SkWeb.place(w);
      return w;
    }
  },

  sk_web_has_page__deps: ['$SkWeb'],
  sk_web_has_page: function() {
    if (typeof document == 'undefined' || !SkWeb.stage()) return 0;
    SkWeb.init();
    return 1;
  },

  sk_web_open_display__deps: ['$SkWeb'],
  sk_web_open_display: function(width, height, title) {
    var stage = SkWeb.stage();
    if (!stage) return 0;
    SkWeb.init();
    if (SkWeb.display) SkWeb.display.element.remove();
    var element = document.createElement('div');
    element.className = 'sk-display';
    element.tabIndex = -1;
    element.title = SkWeb.text(title);
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    element.appendChild(canvas);
    stage.appendChild(element);
    var ctx = canvas.getContext('2d', { alpha: false });
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, width, height);
    SkWeb.display = { element: element, canvas: canvas, ctx: ctx };
    SkWeb.events = [];
    SkWeb.keys.fill(0);
    element.focus();
    SkWeb.focused = document.hasFocus() && !document.hidden;
    if (!SkWeb.focused) SkWeb.events.push(1);
    return 1;
  },

  sk_web_close_display__deps: ['$SkWeb'],
  sk_web_close_display: function() {
    if (SkWeb.display) SkWeb.display.element.remove();
    SkWeb.display = null;
    SkWeb.events = [];
  },

  sk_web_show__deps: ['$SkWeb', '$SkPresent'],
  sk_web_show: function(pixels, width, height, stride) {
    SkPresent.show(SkWeb.display, SkWeb.stats, pixels, width, height, stride);
  },

  sk_web_wait_frame__deps: ['$SkWeb', '$SkPresent', '$Asyncify'],
  sk_web_wait_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      SkPresent.waitFrame(function() { SkWeb.wake(wakeUp); });
    });
  },

  sk_web_yield__deps: ['$SkWeb', '$Asyncify'],
  sk_web_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (!SkWeb.channel) SkWeb.channel = new MessageChannel();
      SkWeb.channel.port1.onmessage = function() { SkWeb.wake(wakeUp); };
      SkWeb.channel.port2.postMessage(0);
    });
  },

  sk_web_next_event__deps: ['$SkWeb'],
  sk_web_next_event: function() {
    return SkWeb.events.length ? SkWeb.events.shift() : -1;
  },

  sk_web_read_keyboard__deps: ['$SkWeb'],
  sk_web_read_keyboard: function(keys) {
    if (!SkWeb.focused) return 0;
    HEAPU8.set(SkWeb.keys, keys);
    return 1;
  },

  sk_web_show_message__deps: ['$SkWeb', '$Asyncify'],
  sk_web_show_message: function(title, text, flags) {
    var stage = SkWeb.stage();
    if (!stage) return 0;
    SkWeb.init();
    var titleText = SkWeb.text(title), bodyText = SkWeb.text(text);
    return Asyncify.handleSleep(function(wakeUp) {
      var dialog = document.createElement('dialog');
      dialog.className = 'sk-message';
      dialog.dataset.flags = String(flags);
      var bar = document.createElement('div');
      bar.className = 'sk-titlebar';
      var caption = document.createElement('span');
      caption.className = 'sk-title';
      caption.textContent = titleText;
      var close = document.createElement('button');
      close.className = 'sk-close';
      close.setAttribute('aria-label', 'Schließen');
      close.textContent = '\u00d7';
      bar.append(caption, close);
      var body = document.createElement('p');
      body.className = 'sk-text';
      body.textContent = bodyText;
      var buttons = document.createElement('div');
      buttons.className = 'sk-buttons';
      var ok = document.createElement('button');
      ok.className = 'sk-ok';
      ok.textContent = 'OK';
      buttons.append(ok);
      dialog.append(bar, body, buttons);
      stage.appendChild(dialog);
      SkWeb.modal++;
      var done = false;
      // OK, Enter, Escape and the close button all dismiss the box with OK.
      var finish = function(e) {
        if (e) e.preventDefault();
        if (done) return;
        done = true;
        SkWeb.modal--;
        dialog.close();
        dialog.remove();
        SkWeb.wake(wakeUp, 1);
      };
      ok.addEventListener('click', finish);
      close.addEventListener('click', finish);
      dialog.addEventListener('cancel', finish);
      dialog.addEventListener('keydown', function(e) {
        if (e.key === 'Enter' || e.key === 'Escape') finish(e);
      });
      dialog.showModal();
      ok.focus();
    });
  },

  sk_web_open_window__deps: ['$SkWeb'],
  sk_web_open_window: function(number, x, y, width, height, style, title) {
    var stage = SkWeb.stage();
    if (!stage) return 0;
    SkWeb.init();
    if (SkWeb.windows[number]) SkWeb.windows[number].element.remove();
    var w = SkWeb.makeWindow(number, x, y, width, height, style, SkWeb.text(title));
    SkWeb.windows[number] = w;
    stage.appendChild(w.element);
    w.element.focus();
    return 1;
  },

  sk_web_close_window__deps: ['$SkWeb'],
  sk_web_close_window: function(number) {
    var w = SkWeb.windows[number];
    if (!w) return;
    w.element.remove();
    delete SkWeb.windows[number];
    SkWeb.messages = SkWeb.messages.filter(function(m) { return m.window !== number; });
  },

  sk_web_show_window__deps: ['$SkWeb'],
  sk_web_show_window: function(number, rgba, width, height) {
    var w = SkWeb.windows[number];
    if (!w || !width || !height) return;
    if (w.canvas.width !== width || w.canvas.height !== height) {
      w.canvas.width = width;
      w.canvas.height = height;
    }
    w.ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), 0, 0);
  },

  sk_web_wait_event__deps: ['$SkWeb', '$Asyncify'],
  sk_web_wait_event: function(record) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (SkWeb.messages.length) {
        SkWeb.writeMessage(record, SkWeb.messages.shift());
        wakeUp();
        return;
      }
      SkWeb.waiting = function() {
        SkWeb.writeMessage(record, SkWeb.messages.shift());
        SkWeb.wake(wakeUp);
      };
    });
  }
};

mergeInto(LibraryManager.library, SkWebLibrary);
