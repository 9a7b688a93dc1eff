// The page side of the web platform: the display canvas, plain events from the page, message
// dialogs, the program's windows as panels, and the program's sound through Web Audio.
//
// The page that loads a program passes its element as Module.skStage; everything shown goes in
// there. With Module.skPanelsFollow (a session played back) a window's panel takes the size of the
// pictures the program shows in it, as the session's events sized it. The program's blocking calls sleep through Asyncify and are woken by callUserCallback, so
// that an exit() or a return from main after a wait ends the runtime and reaches Module.onExit.
// What the page reports are plain events (a key at its place, a focus change, a window
// maximised to a size); what they mean for the program is the runtime's business.

var SkWebLibrary = {
  $SkWeb__deps: ['$callUserCallback'],
  $SkWeb: {
    ready: false,
    events: [],      // plain events not yet taken by the program
    focused: true,
    modal: 0,
    display: null,
    channel: null,
    listeners: [],
    stats: null,
    windows: {},     // number -> panel
    waiting: null,   // resumes a program asleep in sk_web_wait_event

    // The kinds of events, numbered as the runtime's platform::EventKind (platform.hpp).
    kind: {
      KeyDown: 0, KeyUp: 1, Char: 2, FocusGained: 3, FocusLost: 4, Quit: 5, CloseRequest: 6,
      Exposed: 7, Moved: 8, Resized: 9, Minimised: 10, Maximised: 11, Restored: 12, Shown: 13,
      Hidden: 14, MouseMove: 15, MouseButton: 16, MouseWheel: 17, MouseEnter: 18, MouseLeave: 19,
      Other: 20
    },
    displayWindow: -2,
    noWindow: -1,

    init: function() {
      if (SkWeb.ready) return;
      SkWeb.ready = true;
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

    // The program's sound: one AudioContext, made at the first pass of sound; each pass is a
    // buffer of its own, played right after the one before. Browsers let a page sound only after
    // the user touched it: until then (and while the context is suspended) passes are left out.
    audio: null,
    audioGesture: function() {
      if (SkWeb.audio && SkWeb.audio.ctx.state === 'suspended') SkWeb.audio.ctx.resume();
    },
    playAudio: function(samples, frames) {
      var Context = typeof window != 'undefined' && (window.AudioContext || window.webkitAudioContext);
      if (!Context) return;
      if (!SkWeb.audio) {
        var ctx;
        try {
          ctx = new Context({ sampleRate: 48000 });
        } catch (e) {
          ctx = new Context();  // a browser that will not run at that rate resamples itself
        }
        SkWeb.audio = { ctx: ctx, next: 0 };
        ['keydown', 'pointerdown', 'touchstart'].forEach(function(type) {
          SkWeb.on(window, type, SkWeb.audioGesture);
        });
        SkWeb.audioGesture();
      }
      var a = SkWeb.audio;
      if (a.ctx.state !== 'running') return;
      var now = a.ctx.currentTime;
      // Behind: start a little ahead of now. Far ahead (the program outran the page): leave it.
      if (a.next < now) a.next = now + 0.05;
      if (a.next > now + 0.25) return;
      var buffer = a.ctx.createBuffer(2, frames, 48000);
      var left = buffer.getChannelData(0), right = buffer.getChannelData(1);
      var base = samples >> 1;
      for (var i = 0; i < frames; i++) {
        left[i] = HEAP16[base + 2 * i] / 32768;
        right[i] = HEAP16[base + 2 * i + 1] / 32768;
      }
      var source = a.ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(a.ctx.destination);
      source.start(a.next);
      a.next += frames / 48000;
    },

    // The page calls this when the program has ended (or is given up): nothing of it stays.
    release: function() {
      if (SkWeb.audio) SkWeb.audio.ctx.close();
      SkWeb.audio = null;
      SkWeb.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
      SkWeb.listeners = [];
      if (SkWeb.display) SkWeb.display.element.remove();
      SkWeb.display = null;
      Object.keys(SkWeb.windows).forEach(function(n) { SkWeb.windows[n].element.remove(); });
      SkWeb.windows = {};
      SkWeb.events = [];
      SkWeb.waiting = null;
      if (SkWeb.channel) SkWeb.channel.port1.close();
    },

    // The page ends the program from outside: seen at its next flip, keyboard read or event wait.
    quit: function() {
      SkWeb.post({ kind: SkWeb.kind.Quit, window: SkWeb.noWindow });
    },

    stage: function() {
      return Module['skStage'] || (typeof document != 'undefined' ? document.body : null);
    },

    // Resumes the sleeping program, unless the page has given it up.
    wake: function(wakeUp, value) {
      if (Module['skAbandoned']) return;
      callUserCallback(function() { wakeUp(value); });
    },

    // An event for the program; wakes it when it waits for one.
    post: function(e) {
      var last = SkWeb.events[SkWeb.events.length - 1];
      // Like the desktop's queue, mouse moves not yet taken count once.
      if (last && e.kind === SkWeb.kind.MouseMove && last.kind === e.kind && last.window === e.window) {
        last.x = e.x;
        last.y = e.y;
        return;
      }
      SkWeb.events.push(e);
      if (SkWeb.waiting) {
        var resume = SkWeb.waiting;
        SkWeb.waiting = null;
        resume();
      }
    },

    key: function(e, down) {
      if (SkWeb.modal || !SkWeb.display) return;  // the message dialog has the keys
      // The snapshot is the only reader of keys: no scrolling and no focus moves. The browser's
      // own keys (function keys, with Control or Meta) still work: reload, full screen, tools.
      if (!/^F\d+$/.test(e.code) && !e.ctrlKey && !e.metaKey) e.preventDefault();
      SkWeb.post({ kind: down ? SkWeb.kind.KeyDown : SkWeb.kind.KeyUp, window: SkWeb.displayWindow,
                   code: e.code, alt: e.altKey });
    },

    // The display's pointer, in the display's own pixels wherever the picture lies in its canvas
    // (scaled to fit, with bars beside it); over the bars it is outside. A touch is the pointer
    // with the left button down, as long as the finger is on the picture. The events are heard on
    // the display's element, around its canvas: the presenter may put a canvas of its own (WebGL)
    // in the place of the first one.
    displayPointer: function(element, width, height) {
      element.style.touchAction = 'none';
      var canvas = { getBoundingClientRect: function() {
        return (SkWeb.display ? SkWeb.display.canvas : element).getBoundingClientRect();
      } };
      var post = function(e) {
        e.window = SkWeb.displayWindow;
        SkWeb.post(e);
      };
      var at = function(e) {
        var r = canvas.getBoundingClientRect();
        var scale = Math.min(r.width / width, r.height / height);
        if (!(scale > 0)) return { x: -1, y: -1 };
        var left = r.left + (r.width - width * scale) / 2, top = r.top + (r.height - height * scale) / 2;
        var x = Math.floor((e.clientX - left) / scale), y = Math.floor((e.clientY - top) / scale);
        if (x < 0 || y < 0 || x >= width || y >= height) return { x: -1, y: -1 };
        return { x: x, y: y };
      };
      var button = { 0: 0, 1: 1, 2: 2 };
      var code = function(e) { return button[e.button] !== undefined ? button[e.button] : 3; };
      // A press is read once a pass, and a tap is shorter than one: its release (and, for a
      // finger, its leaving the picture) waits until two flips have shown the press, or a quarter
      // second for a program that does not flip, as the page's on-screen keys do.
      var flips = function() { return Module['skPresent'] ? Module['skPresent'].state().flips : 0; };
      var pressed = null;  // the press whose release may still have to wait
      var release = function(r) {
        if (pressed !== r) return;
        pressed = null;
        post({ kind: SkWeb.kind.MouseButton, button: r.button, down: false, x: r.x, y: r.y });
        if (r.leave) post({ kind: SkWeb.kind.MouseLeave });
      };
      var releaseWhenSeen = function(r) {
        if (pressed !== r) return;
        if (flips() >= r.flips + 2 || performance.now() - r.at > 250 || !SkWeb.display) release(r);
        else requestAnimationFrame(function() { releaseWhenSeen(r); });
      };
      element.addEventListener('pointermove', function(e) {
        if (pressed && pressed.up) return;  // a lifted finger stays where it was until let go
        var p = at(e);
        post({ kind: SkWeb.kind.MouseMove, x: p.x, y: p.y });
      });
      element.addEventListener('pointerdown', function(e) {
        if (pressed) release(pressed);
        var p = at(e);
        post({ kind: SkWeb.kind.MouseMove, x: p.x, y: p.y });
        post({ kind: SkWeb.kind.MouseButton, button: code(e), down: true, x: p.x, y: p.y });
        pressed = { button: code(e), flips: flips(), at: performance.now(), up: false, leave: false };
      });
      var up = function(e) {
        var p = at(e);
        var r = pressed && pressed.button === code(e) ? pressed : null;
        if (!r) {
          post({ kind: SkWeb.kind.MouseButton, button: code(e), down: false, x: p.x, y: p.y });
          if (e.pointerType === 'touch') post({ kind: SkWeb.kind.MouseLeave });
          return;
        }
        r.up = true;
        r.x = p.x;
        r.y = p.y;
        r.leave = e.pointerType === 'touch';  // a finger lifted leaves nothing behind on the picture
        releaseWhenSeen(r);
      };
      element.addEventListener('pointerup', up);
      element.addEventListener('pointercancel', up);
      element.addEventListener('pointerleave', function() {
        if (pressed && pressed.up) pressed.leave = true;
        else post({ kind: SkWeb.kind.MouseLeave });
      });
      element.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      element.addEventListener('wheel', function(e) {
        e.preventDefault();
        // A step of the wheel is 100 pixels of scrolling or 3 lines in most browsers; away from
        // the user scrolls up, to negative deltaY.
        var d = e.deltaMode === 1 ? e.deltaY / 3 : e.deltaMode === 2 ? e.deltaY * 10 : e.deltaY / 100;
        var steps = d < 0 ? Math.ceil(-d - 0.001) : -Math.ceil(d - 0.001);
        if (steps !== 0) post({ kind: SkWeb.kind.MouseWheel, steps: steps });
      }, { passive: false });
    },

    setFocus: function(focused) {
      if (focused === SkWeb.focused) return;
      SkWeb.focused = focused;
      if (SkWeb.display) {
        SkWeb.post({ kind: focused ? SkWeb.kind.FocusGained : SkWeb.kind.FocusLost,
                     window: SkWeb.displayWindow });
      }
    },

    // Text from the runtime: UTF-8.
    text: function(ptr) {
      return UTF8ToString(ptr);
    },

    // The panel's client size from its outer size and the frame the runtime gave.
    clientOf: function(w) {
      var f = w.frame;
      return [Math.max(0, w.outer[2] - 2 * f.side), Math.max(0, w.outer[3] - f.top - f.bottom)];
    },

    place: function(w) {
      var e = w.element.style;
      e.left = w.outer[0] + 'px';
      e.top = w.outer[1] + 'px';
      e.width = w.outer[2] + 'px';
      e.height = w.state === 'minimised' ? w.frame.top + 'px' : w.outer[3] + 'px';
      var client = SkWeb.clientOf(w);
      if (w.canvas.width !== client[0] || w.canvas.height !== client[1]) {
        w.canvas.width = client[0];
        w.canvas.height = client[1];
      }
    },

    // The title bar's buttons: the panel shows itself minimised, maximised or as before, and
    // says so; what follows for the program is the runtime's.
    resize: function(w, target) {
      var kind = SkWeb.kind;
      var event = { window: w.number };
      if (target === 'minimised') {
        w.restoreTo = w.state;
        w.state = 'minimised';
        event.kind = kind.Minimised;
      } else if (target === 'restore') {
        w.state = w.restoreTo;
        event.kind = kind.Restored;
      } else if (target === 'maximised') {
        if (w.state === 'normal') w.normalOuter = w.outer.slice();
        var stage = SkWeb.stage();
        w.outer = [0, 0, stage.clientWidth, stage.clientHeight];
        w.state = 'maximised';
        event.kind = kind.Maximised;
      } else {
        if (w.normalOuter) w.outer = w.normalOuter.slice();
        w.state = 'normal';
        event.kind = kind.Restored;
      }
      w.element.dataset.state = w.state;
      SkWeb.place(w);
      if (event.kind !== kind.Minimised) {
        var client = SkWeb.clientOf(w);
        event.width = client[0];
        event.height = client[1];
      }
      SkWeb.post(event);
    },

    windowKey: function(w, e, down) {
      if (SkWeb.modal) return;
      // Tab would move the page's focus, F10 and Alt reach the browser's menus: the keys are the
      // program's.
      if (e.key === 'Tab' || e.key === 'F10' || e.altKey || e.key.startsWith('Arrow') || e.key === ' ') {
        e.preventDefault();
      }
      SkWeb.post({ kind: down ? SkWeb.kind.KeyDown : SkWeb.kind.KeyUp, window: w.number,
                   code: e.code, alt: e.altKey });
      if (down && e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
        SkWeb.post({ kind: SkWeb.kind.Char, window: w.number, ch: e.key.codePointAt(0) });
      }
    },

    makeWindow: function(number, x, y, width, height, frame, canMinimise, canMaximise, title) {
      var kind = SkWeb.kind;
      var element = document.createElement('div');
      element.className = 'sk-window';
      element.tabIndex = 0;
      element.dataset.number = String(number);
      element.dataset.state = 'normal';
      element.style.padding = '0 ' + frame.side + 'px ' + frame.bottom + 'px';
      var bar = document.createElement('div');
      bar.className = 'sk-titlebar';
      bar.style.height = frame.top + 'px';
      var caption = document.createElement('span');
      caption.className = 'sk-title';
      caption.textContent = title;
      bar.appendChild(caption);
      var w = { number: number, element: element, outer: [x, y, width, height], frame: frame,
                state: 'normal', normalOuter: null, restoreTo: 'normal' };
      var post = function(e) {
        e.window = number;
        SkWeb.post(e);
      };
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
      if (canMinimise) {
        button('sk-minimise', 'Minimieren', '\u2013', function() {
          SkWeb.resize(w, w.state === 'minimised' ? 'restore' : 'minimised');
        });
      }
      if (canMaximise) {
        button('sk-maximise', 'Maximieren', '\u25a1', function() {
          if (w.state === 'minimised') SkWeb.resize(w, 'restore');
          else SkWeb.resize(w, w.state === 'maximised' ? 'normal' : 'maximised');
        });
      }
      // A close request is passed to the program; closing is the program's business.
      button('sk-close', 'Schlie\u00dfen', '\u00d7', function() { post({ kind: kind.CloseRequest }); });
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
          if (w.outer[0] !== from[0] || w.outer[1] !== from[1]) {
            post({ kind: kind.Moved, x: w.outer[0], y: w.outer[1] });
          }
        };
        window.addEventListener('mousemove', move);
        window.addEventListener('mouseup', up);
      });
      bar.addEventListener('dblclick', function() {
        if (w.state === 'minimised') SkWeb.resize(w, 'restore');
        else if (canMaximise) SkWeb.resize(w, w.state === 'maximised' ? 'normal' : 'maximised');
      });
      // Over the title bar the mouse is outside the client area, where the window hears nothing of it.
      var mouse = { 0: 0, 1: 1, 2: 2 };
      var at = function(e) {
        var r = canvas.getBoundingClientRect();
        return { x: Math.floor(e.clientX - r.left), y: Math.floor(e.clientY - r.top) };
      };
      canvas.addEventListener('mousemove', function(e) {
        var p = at(e);
        post({ kind: kind.MouseMove, x: p.x, y: p.y });
      });
      canvas.addEventListener('mousedown', function(e) {
        element.focus();
        var p = at(e);
        post({ kind: kind.MouseButton, button: mouse[e.button] !== undefined ? mouse[e.button] : 3, down: true, x: p.x, y: p.y });
      });
      canvas.addEventListener('mouseup', function(e) {
        var p = at(e);
        post({ kind: kind.MouseButton, button: mouse[e.button] !== undefined ? mouse[e.button] : 3, down: false, x: p.x, y: p.y });
      });
      canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      canvas.addEventListener('wheel', function(e) {
        e.preventDefault();
        var d = e.deltaMode === 1 ? e.deltaY / 3 : e.deltaMode === 2 ? e.deltaY * 10 : e.deltaY / 100;
        post({ kind: kind.MouseWheel, steps: d < 0 ? Math.ceil(-d - 0.001) : -Math.ceil(d - 0.001) });
      }, { passive: false });
      canvas.addEventListener('mouseenter', function() { post({ kind: kind.MouseEnter }); });
      canvas.addEventListener('mouseleave', function() { post({ kind: kind.MouseLeave }); });
      element.addEventListener('keydown', function(e) { SkWeb.windowKey(w, e, true); });
      element.addEventListener('keyup', function(e) { SkWeb.windowKey(w, e, false); });
      element.addEventListener('focus', function() { element.classList.add('sk-active'); post({ kind: kind.FocusGained }); });
      element.addEventListener('blur', function() { element.classList.remove('sk-active'); post({ kind: kind.FocusLost }); });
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
    SkWeb.displayPointer(element, width, height);
    SkWeb.events = SkWeb.events.filter(function(e) { return e.window !== SkWeb.displayWindow; });
    element.focus();
    SkWeb.focused = document.hasFocus() && !document.hidden;
    if (!SkWeb.focused) SkWeb.post({ kind: SkWeb.kind.FocusLost, window: SkWeb.displayWindow });
    return 1;
  },

  sk_web_close_display__deps: ['$SkWeb'],
  sk_web_close_display: function() {
    // The page may keep the last picture: the display's canvas is handed over before it goes.
    if (SkWeb.display && Module['skDisplayClosing']) Module['skDisplayClosing'](SkWeb.display.canvas);
    if (SkWeb.display) SkWeb.display.element.remove();
    SkWeb.display = null;
    SkWeb.events = SkWeb.events.filter(function(e) { return e.window !== SkWeb.displayWindow; });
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

  sk_web_play_audio__deps: ['$SkWeb'],
  sk_web_play_audio: function(samples, frames) {
    SkWeb.playAudio(samples, frames);
  },

  sk_web_focused__deps: ['$SkWeb'],
  sk_web_focused: function() {
    return SkWeb.focused ? 1 : 0;
  },

  sk_web_next_event__deps: ['$SkWeb'],
  sk_web_next_event: function(record, name, nameSize) {
    if (!SkWeb.events.length) return 0;
    var e = SkWeb.events.shift();
    var fields = [e.kind, e.window, e.x || 0, e.y || 0, e.width || 0, e.height || 0, e.button || 0,
                  e.down ? 1 : 0, e.alt ? 1 : 0, e.ch || 0, e.steps || 0];
    for (var i = 0; i < fields.length; i++) HEAP32[(record >> 2) + i] = fields[i];
    stringToUTF8(e.code || '', name, nameSize);
    return 1;
  },

  sk_web_wait_event__deps: ['$SkWeb', '$Asyncify'],
  sk_web_wait_event: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (SkWeb.events.length) {
        wakeUp();
        return;
      }
      SkWeb.waiting = function() { SkWeb.wake(wakeUp); };
    });
  },

  sk_web_show_message__deps: ['$SkWeb', '$Asyncify'],
  sk_web_show_message: function(title, text, flags, count, labels, ids, keys) {
    var stage = SkWeb.stage();
    if (!stage) return -2;
    SkWeb.init();
    var titleText = SkWeb.text(title), bodyText = SkWeb.text(text);
    var choices = [];
    for (var i = 0; i < count; i++) {
      choices.push({ label: SkWeb.text(HEAPU32[(labels >> 2) + i]), id: HEAP32[(ids >> 2) + i],
                     keys: HEAP32[(keys >> 2) + i] });
    }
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
      dialog.append(bar, body, buttons);
      stage.appendChild(dialog);
      SkWeb.modal++;
      var done = false;
      var finish = function(answer, e) {
        if (e) e.preventDefault();
        if (done) return;
        done = true;
        SkWeb.modal--;
        dialog.close();
        dialog.remove();
        SkWeb.wake(wakeUp, answer);
      };
      var onReturn = -1, onEscape = -1, first = null;
      choices.forEach(function(c) {
        var b = document.createElement('button');
        b.className = c.id === 1 ? 'sk-ok' : 'sk-choice';
        b.textContent = c.label;
        b.addEventListener('click', function(e) { finish(c.id, e); });
        buttons.append(b);
        if (!first) first = b;
        if (c.keys & 1) onReturn = c.id;
        if (c.keys & 2) onEscape = c.id;
      });
      // The close button of the title bar: the runtime answers as for Escape.
      close.addEventListener('click', function(e) { finish(-1, e); });
      dialog.addEventListener('cancel', function(e) { finish(onEscape !== -1 ? onEscape : -1, e); });
      dialog.addEventListener('keydown', function(e) {
        if (e.key === 'Enter' && onReturn !== -1) finish(onReturn, e);
        if (e.key === 'Escape') finish(onEscape !== -1 ? onEscape : -1, e);
      });
      dialog.showModal();
      if (first) first.focus();
    });
  },

  sk_web_open_window__deps: ['$SkWeb'],
  sk_web_open_window: function(number, x, y, width, height, side, top, bottom, canMinimise, canMaximise, title) {
    var stage = SkWeb.stage();
    if (!stage) return 0;
    SkWeb.init();
    if (SkWeb.windows[number]) SkWeb.windows[number].element.remove();
    var w = SkWeb.makeWindow(number, x, y, width, height, { side: side, top: top, bottom: bottom },
                             canMinimise, canMaximise, SkWeb.text(title));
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
    SkWeb.events = SkWeb.events.filter(function(e) { return e.window !== number; });
  },

  sk_web_show_window__deps: ['$SkWeb'],
  sk_web_show_window: function(number, rgba, width, height) {
    var w = SkWeb.windows[number];
    if (!w || !width || !height) return;
    var client = SkWeb.clientOf(w);
    if (Module['skPanelsFollow'] && (client[0] !== width || client[1] !== height)) {
      // Played from a session, the window took the size the session says: the panel follows.
      w.outer[2] = width + 2 * w.frame.side;
      w.outer[3] = height + w.frame.top + w.frame.bottom;
      SkWeb.place(w);
    }
    if (w.canvas.width !== width || w.canvas.height !== height) {
      w.canvas.width = width;
      w.canvas.height = height;
    }
    w.ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), 0, 0);
  }
};

mergeInto(LibraryManager.library, SkWebLibrary);
