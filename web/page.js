// The course page: the lessons in their order, each at its own address, running beside its source.
'use strict';

// What the page is doing, for people and for the browser tests.
// `mode` is how the running lesson runs ('record', 'replay' or null); `recording` the last session
// recorded ({ lesson, text, url }); `runs` counts the lessons started, and `last.run` is the one
// that ended last; `started` names each program started, with the address change it followed
// ({ lesson, run, address, at }); `output` holds the running lesson's standard output; `rewound`
// the last rewind ({ flip, text }: the flip shown and the session played to it). `editing`
// says whether the page edits ({ on, why }), `compile` how the last Run went ({ state, items, took })
// and `programs` the edited program each lesson runs ({ js, wasm, data }) until Reset;
// `takeOver(lesson, program, session)` puts a program in the place of the running one.
const spielkurs = {
  lessons: [], view: null, lesson: null, module: null, last: null, check: null, mode: null, recording: null,
  runs: 0, started: [], output: [], editing: null, compile: null, programs: {},
};
window.spielkurs = spielkurs;

const $ = (id) => document.getElementById(id);
const settings = new URLSearchParams(location.search);
const touchDevice = navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
const KEY_LABELS = {
  ArrowUp: ['\u2191', 'Arrow up'], ArrowDown: ['\u2193', 'Arrow down'],
  ArrowLeft: ['\u2190', 'Arrow left'], ArrowRight: ['\u2192', 'Arrow right'], Escape: ['Esc', 'Esc'],
};
// The one key that takes the keys from the lesson to the page's controls; no lesson reads it.
const CONTROLS_KEY = { code: 'KeyM', label: 'Ctrl+M' };
// Names shown in a message are cut to this many characters.
const SHOWN_NAME = 60;

function shortened(text) {
  return text.length > SHOWN_NAME ? `${text.slice(0, SHOWN_NAME - 1)}\u2026` : text;
}

// ---- Lessons and their sources -------------------------------------------------------------------

// Why there are no lessons to show (said above every other note of the list).
let listProblem = '';

async function loadLessons() {
  try {
    const response = await fetch('lessons/lessons.json');
    if (!response.ok) throw new Error(`lessons/lessons.json: ${response.status}`);
    const { lessons } = await response.json();
    return lessons.slice().sort((a, b) => a.number - b.number);
  } catch (e) {
    listProblem = location.protocol === 'file:'
      ? 'This page cannot run from a file on disk: the browser lets it read neither the list of lessons nor ' +
        'the lessons themselves. Serve it instead: run ./kurs web --serve in the course folder and open ' +
        'http://127.0.0.1:8000/ (or put build/web/site/ on a web server; docs/serving.md says how).'
      : `The list of lessons could not be read (${e.message}): build the page with ./kurs web, ` +
        'and serve it with ./kurs web --serve.';
    return [];
  }
}

const sources = {};

// The lesson's main.cpp as lines: highlighted at build time where the site has it, else plain.
function loadSource(lesson) {
  if (!sources[lesson.name]) {
    sources[lesson.name] = (async () => {
      try {
        const html = await fetch(`${lesson.source}.html`);
        if (html.ok) return { html: await html.text() };
      } catch {}
      const plain = await fetch(lesson.source);
      if (!plain.ok) throw new Error(`${lesson.source}: ${plain.status}`);
      return { text: await plain.text() };
    })();
  }
  return sources[lesson.name];
}

async function showSource(lesson) {
  const code = $('code');
  $('source-title').textContent = `demos/${lesson.name}/main.cpp`;
  code.replaceChildren();
  if (await showEditor(lesson)) return;
  try {
    const source = await loadSource(lesson);
    if (spielkurs.view !== lesson) return;
    if (source.html) {
      code.innerHTML = source.html;
    } else {
      const lines = source.text.replace(/\n$/, '').split('\n');
      lines.forEach((text, i) => {
        const line = document.createElement('span');
        line.className = 'line';
        line.id = `L${i + 1}`;
        line.dataset.line = String(i + 1);
        line.textContent = text;
        code.append(line, '\n');
      });
    }
    if (spielkurs.check && spielkurs.check.lesson === lesson.name) markLine(spielkurs.check);
  } catch (e) {
    code.textContent = `The source could not be read: ${e.message}`;
  }
}

function markLine(check) {
  if (editor.view && editor.lesson === check.lesson) {
    editor.view.markCheck(check);
    return;
  }
  for (const old of document.querySelectorAll('#code .line.marked')) {
    old.classList.remove('marked');
    delete old.dataset.check;
  }
  const line = document.getElementById(`L${check.line}`);
  if (!line) return;
  line.classList.add('marked');
  line.dataset.check = check.message;
  // Scrolls the source pane only: the picture and the box the check opened stay where they are.
  const pane = document.querySelector('#source pre');
  pane.scrollTop = Math.max(0, line.offsetTop - pane.clientHeight / 2);
}

// ---- The list --------------------------------------------------------------------------------------

function buildList() {
  const list = $('lessons');
  list.replaceChildren();
  for (const lesson of spielkurs.lessons) {
    const card = document.createElement('li');
    card.className = 'lesson';
    card.dataset.lesson = lesson.name;
    let picture;
    if (lesson.picture) {
      const img = document.createElement('img');
      img.src = lesson.still || lesson.picture;
      img.alt = `${lesson.name} running`;
      picture = img;
      // A moving picture only for those who have not asked for less motion.
      if (lesson.still && lesson.still !== lesson.picture) {
        picture = document.createElement('picture');
        const moving = document.createElement('source');
        moving.srcset = lesson.picture;
        moving.media = '(prefers-reduced-motion: no-preference)';
        picture.append(moving, img);
      }
    } else {
      picture = document.createElement('div');
      picture.className = 'no-picture';
      picture.textContent = lesson.kind === 'fullscreen' ? 'full screen' : 'on the desktop';
    }
    const title = document.createElement('h2');
    const number = document.createElement('span');
    number.className = 'number';
    number.textContent = String(lesson.number);
    title.append(number, lesson.name);
    const summary = document.createElement('p');
    summary.textContent = lesson.summary;
    const keys = document.createElement('p');
    keys.className = 'keys';
    keys.textContent = lesson.controls;
    let open;
    if (lesson.built) {
      open = document.createElement('a');
      open.className = 'start';
      open.href = `#/${lesson.name}`;
      open.textContent = 'Start';
      open.setAttribute('aria-label', `Start lesson ${lesson.number}, ${lesson.name}`);
    } else {
      open = document.createElement('span');
      open.className = 'not-built';
      open.textContent = 'Not built yet';
    }
    card.append(picture, title, summary, keys, open);
    list.appendChild(card);
  }
}

function showList(note) {
  spielkurs.view = null;
  document.body.dataset.state = 'list';
  delete document.body.dataset.lesson;
  delete document.body.dataset.kind;
  $('lesson').hidden = true;
  $('list').hidden = false;
  $('list-status').textContent = [listProblem, note].filter(Boolean).join(' ');
  $('list-status').classList.toggle('problem', !!(listProblem || note));
  const last = spielkurs.last && document.querySelector(`[data-lesson="${spielkurs.last.lesson}"] .start`);
  if (last) last.focus({ preventScroll: false });
}

// ---- Running a lesson -------------------------------------------------------------------------------

const scripts = {};

function loadScript(name) {
  if (!scripts[name]) {
    scripts[name] = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `lessons/${name}.js`;
      script.onload = () => resolve(window[`spielkurs_${name}`]);
      script.onerror = () => {
        delete scripts[name];
        reject(new Error(`lessons/${name}.js could not be loaded`));
      };
      document.head.appendChild(script);
    });
  }
  return scripts[name];
}

// An edited program's script: it names its factory as the lesson's does, so the factory is taken
// as soon as the script has run, and the lesson's own stays as it was.
function loadProgram(name, url) {
  return new Promise((resolve, reject) => {
    const global = `spielkurs_${name}`;
    const before = Object.getOwnPropertyDescriptor(window, global);
    const script = document.createElement('script');
    script.src = url;
    script.onload = () => {
      const factory = window[global];
      if (before) Object.defineProperty(window, global, before);
      else delete window[global];
      script.remove();
      resolve(factory);
    };
    script.onerror = () => {
      script.remove();
      reject(new Error(`${url} could not be loaded`));
    };
    document.head.appendChild(script);
  });
}

function setStatus(text, problem) {
  $('status').textContent = text;
  $('status').classList.toggle('problem', !!problem);
}

// A debug check says "<file>:<line>: <message>" on standard error before its box opens; a setting
// the runtime refuses (a session it cannot play) says "spielkurs: <why>" before the program ends;
// a replay tells each message box it answered.
function noteError(lesson, text, mode) {
  text = learnerPaths(lesson, text);
  if (text.startsWith('spielkurs: ')) {
    // The setting is the page's own doing: only the session's name and why are the learner's.
    spielkurs.module.skRefused = text.slice('spielkurs: '.length).replace(/^SPIELKURS_INPUT: /, '');
    return;
  }
  // (A text of several lines comes a line at a time: the title is on the first.)
  const box = mode === 'replay' && /^message box: title="(.*?)" text=/.exec(text);
  if (box) {
    setStatus(`Message box \u201c${box[1]}\u201d, answered by the session.`);
    return;
  }
  const found = /^(.+?):(\d+): (.*)$/.exec(text);
  if (!found) return;
  const [, file, line, message] = found;
  const ours = file === `demos/${lesson.name}/main.cpp` || file.endsWith(`/demos/${lesson.name}/main.cpp`);
  spielkurs.check = { lesson: lesson.name, file, line: Number(line), message, ours };
  setStatus(`Stopped at ${ours ? 'line' : `${file}, line`} ${line}: ${message}`, true);
  if (ours && spielkurs.view === lesson) markLine(spielkurs.check);
}

// The program's images lie in its own file system under /files/; the learner finds them as the
// files they were packaged from (lessons.json names them from the course's folder), else by the
// name the lesson gave them. A session played lies under SESSIONS, named as the learner's file.
function learnerPaths(lesson, text) {
  text = text.replace(new RegExp(`(^|[\\s"'(])${SESSIONS}/`, 'g'), '$1');
  return text.replace(/(^|[\s"'(])\/files\/([^\s"';)]+)/g,
    (all, before, name) => before + ((lesson.files && lesson.files[name]) || `files/${name}`));
}

// What the program writes on its standard output, in a small pane under the picture.
const OUTPUT_LINES = 500;
function showOutput(lesson, text) {
  const lines = spielkurs.output;
  lines.push(text);
  if (lines.length > OUTPUT_LINES) lines.splice(0, lines.length - OUTPUT_LINES);
  const pane = $('output');
  const log = $('output-text');
  const follow = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  log.textContent = lines.join('\n');
  pane.hidden = false;
  if (follow) log.scrollTop = log.scrollHeight;
}

function clearOutput() {
  spielkurs.output = [];
  $('output-text').textContent = '';
  $('output').hidden = true;
}

function showKind(lesson) {
  document.body.dataset.kind = lesson.kind;
  const stage = $('stage');
  stage.className = lesson.kind;
  stage.style.width = stage.style.height = stage.style.transform = '';
  $('screen').style.width = $('screen').style.height = '';
  if (lesson.kind === 'window') fitDesktop();
}

// Window lessons place their panels in desktop pixels; a narrow screen shows the same desktop
// scaled down, so that a panel and its title bar's buttons stay on it.
const DESKTOP_MIN = 640;
function fitDesktop() {
  if (document.body.dataset.kind !== 'window') return;
  const screen = $('screen'), stage = $('stage');
  const width = screen.parentElement.clientWidth;
  const scale = Math.min(1, width / DESKTOP_MIN);
  const room = Math.max(innerHeight - screen.getBoundingClientRect().top + scrollY - 12, 480);
  const logical = [Math.max(DESKTOP_MIN, width / scale), Math.max(DESKTOP_MIN, room / scale)];
  stage.style.width = `${logical[0]}px`;
  stage.style.height = `${logical[1]}px`;
  stage.style.transform = scale < 1 ? `scale(${scale})` : '';
  stage.style.setProperty('--desk-scale', String(scale));
  screen.style.width = `${width}px`;
  screen.style.height = `${Math.round(logical[1] * scale)}px`;
}

function showRunning(lesson, mode) {
  document.body.dataset.state = 'running';
  if (mode) document.body.dataset.mode = mode;
  else delete document.body.dataset.mode;
  $('end').hidden = false;
  $('end').textContent = mode === 'record' ? 'Stop' : 'End';
  $('again').hidden = true;
  $('ended').hidden = true;
  $('ended-check').hidden = true;
  $('pause').setAttribute('aria-pressed', 'false');
  $('pause').textContent = 'Pause';
  $('flips-count').textContent = 'Flip 0';
  $('flips-said').textContent = '';
  $('speed').value = '1';  // each run starts at full speed
  $('end').setAttribute('aria-label', `${mode === 'record' ? 'Stop recording' : 'End'} ${lesson.name}`);
  $('record').setAttribute('aria-pressed', String(mode === 'record'));
  setStatus(mode === 'record' ? 'Recording: what you do is written into the session.' : '');
}

// The session files in the program's own file system: the one being recorded, and the one played.
const RECORDING = '/tmp/recording.session';
const SESSIONS = '/sessions';
// As large as the runtime reads one.
const LARGEST_SESSION = 32 << 20;

// Where every run that reads the page's keys records itself for the timeline (Record's own file
// when recording), and the session a run plays first before it goes on live.
const TIMELINE = '/tmp/timeline.session';
const CONTINUED = `${SESSIONS}/so-far.session`;

// Runs the lesson; with `record` its session is recorded, with `session` ({ name, text }) the
// session is its input: the page shows it at the page's pace and the keys are not read. With
// `continued` ({ text, stopAt, paused, flipsBefore }) the run plays that session first, as fast
// as it can and unshown (to pass stopAt when given), then goes on live; paused, it holds there.
// `program` ({ js, wasm, data }) is an edited build of it; without one the lesson runs the program
// it runs now (its own, or the last one Run made of it).
async function start(lesson, { record = false, session = null, continued = null,
                               program = spielkurs.programs[lesson.name] } = {}) {
  if (spielkurs.module) return;
  const mode = record ? 'record' : session ? 'replay' : null;
  const run = ++spielkurs.runs;
  const address = addressChanges;
  spielkurs.last = null;
  spielkurs.check = null;
  for (const old of document.querySelectorAll('#code .line.marked')) old.classList.remove('marked');
  if (editor.view && editor.lesson === lesson.name) editor.view.markCheck(null);
  const stage = $('stage');
  stage.replaceChildren();
  $('last-picture').hidden = true;
  showKind(lesson);
  showRunning(lesson, mode);
  buildTouchKeys(lesson, mode !== 'replay');
  clearOutput();
  // The runtime's settings, in the environment the program sees.
  const environment = { SPIELKURS_LESSON: lesson.name };
  if (record) environment.SPIELKURS_RECORD = RECORDING;
  // Named as the user's file, so that the runtime's messages name it too.
  const fileName = session && session.name.replace(/[^A-Za-z0-9._-]/g, '_');
  const input = session && `${SESSIONS}/${/^\.*$/.test(fileName) ? 'session' : fileName}`;
  if (input) environment.SPIELKURS_INPUT = input;
  if (!session) environment.SPIELKURS_RECORD = record ? RECORDING : TIMELINE;
  if (continued) {
    environment.SPIELKURS_CONTINUE = CONTINUED;
    if (continued.stopAt != null) environment.SPIELKURS_CONTINUE_PASSES = String(continued.stopAt);
  }
  const module = {
    skStage: stage,
    skPresentWith: settings.get('present') || undefined,
    // The program's .wasm and its packaged images lie beside its script; an edited one's where the
    // server said.
    locateFile: (file) => (!program ? `lessons/${file}`
      : file.endsWith('.wasm') ? program.wasm : file.endsWith('.data') ? program.data : `lessons/${file}`),
    skProgram: program || null,
    print: (text) => {
      console.log(`${lesson.name}: ${text}`);
      if (spielkurs.module === module) showOutput(lesson, text);
    },
    printErr: (text) => {
      console.error(`${lesson.name}: ${text}`);
      if (spielkurs.module === module) noteError(lesson, text, mode);
    },
    // Before the program's first step (and before the runtime reads its settings).
    preRun: [() => {
      if (input || continued) module.FS.mkdir(SESSIONS);
      if (input) module.FS.writeFile(input, session.text);
      if (continued) {
        module.FS.writeFile(CONTINUED, continued.text);
        // Held at its first live flip: the timeline lets it show that picture (watchFlips).
        if (continued.paused && module.skPresent) module.skPresent.pause();
      }
      Object.assign(module.ENV, environment);
    }],
    skMode: mode,
    skRun: run,
    // The flips the played session made before this program went on live, and whether it
    // shows its first picture held.
    skFlipsBefore: continued ? (continued.flipsBefore || 0) : 0,
    skShowHeld: !!(continued && continued.paused),
    skPanelsFollow: mode === 'replay',
    // The last picture stays on the screen, under the notice that the lesson has ended.
    skDisplayClosing: (canvas) => {
      if (spielkurs.module === module) keepPicture(canvas);
    },
    onExit: (status) => finish(module, status, null),
    onAbort: (what) => finish(module, null, what || 'aborted'),
  };
  spielkurs.lesson = lesson.name;
  spielkurs.module = module;
  spielkurs.mode = mode;
  if (session) setStatus(`Playing ${session.name}: the lesson runs as the session says.`);
  watchFlips(module);
  try {
    const factory = await (program ? loadProgram(lesson.name, program.js) : loadScript(lesson.name));
    if (spielkurs.module !== module) return;
    // The address changed while the program loaded: it is not started at all.
    if (address !== addressChanges) {
      module.skFinished = true;
      spielkurs.module = spielkurs.lesson = spielkurs.mode = null;
      if (module.skEnded) module.skEnded();  // whoever waits for its end waits no longer
      return;
    }
    spielkurs.started.push({ lesson: lesson.name, run, address, at: performance.now() });
    factory(module).catch((e) => finish(module, null, e));
  } catch (e) {
    finish(module, null, e);
  }
}

// The program has ended (or was given up): take down what it showed, say how it ended, stay here.
function finish(module, status, error) {
  if (spielkurs.module !== module || module.skFinished) return;
  module.skFinished = true;
  // onExit runs inside the program's last call; clean up once it has unwound.
  setTimeout(() => {
    if (module.skEscapeHeld) sendKey('Escape', false);
    if (typeof module.skRelease === 'function') module.skRelease();
    if (module.skPresent) module.skPresent.release();
    releaseTouchKeys();
    $('stage').replaceChildren();
    const name = spielkurs.lesson;
    // The recorder writes its last line as the program ends: the session is read after that.
    if (module.skMode === 'record') keepRecording(module, name);
    const flipCount = module.skPresent ? module.skPresent.state().flips : 0;
    spielkurs.last = { lesson: name, status, error: error ? String(error) : null, check: spielkurs.check,
      flips: flipCount, mode: module.skMode, run: module.skRun };
    spielkurs.lesson = null;
    spielkurs.module = null;
    spielkurs.mode = null;
    $('focus-lost').hidden = true;
    document.body.dataset.state = 'ended';
    delete document.body.dataset.mode;
    $('record').setAttribute('aria-pressed', 'false');
    // A session the runtime refuses ends the program before its first step: that is said, with why.
    let text = module.skRefused
      ? `${name} did not play the session: ${module.skRefused}`
      : error ? `${name} stopped: ${error}` : `${name} ended, status ${status}`;
    $('ended-text').textContent = text;
    const check = spielkurs.check;
    $('ended-check').hidden = !check;
    if (check) $('ended-check').textContent = `${check.ours ? 'Line' : `${check.file}, line`} ${check.line}: ${check.message}`;
    const recorded = module.skMode === 'record' && spielkurs.recording;
    setStatus(recorded ? `${text}. The session is ready: download it or play it back.` : text,
      !!(error || status || check));
    $('end').hidden = true;
    $('again').hidden = false;
    $('ended').hidden = false;
    if (document.activeElement === document.body || !document.activeElement) $('ended-again').focus();
    if (module.skEnded) module.skEnded();
  }, 0);
}

function keepPicture(canvas) {
  const kept = $('last-picture');
  kept.width = canvas.width;
  kept.height = canvas.height;
  kept.getContext('2d').drawImage(canvas, 0, 0);
  kept.hidden = false;
}

// The session just recorded, from the program's file system, offered for download and playback.
function keepRecording(module, name) {
  let text = '';
  try {
    text = module.FS.readFile(RECORDING, { encoding: 'utf8' });
  } catch {
    return;  // the program ended before its first step
  }
  if (spielkurs.recording) URL.revokeObjectURL(spielkurs.recording.url);
  const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
  spielkurs.recording = { lesson: name, text, url };
  showRecording();
}

// Download and Play back, for the lesson in view when its last session is there.
function showRecording() {
  const r = spielkurs.recording;
  const here = !!r && !!spielkurs.view && r.lesson === spielkurs.view.name;
  $('download').hidden = !here;
  $('play-recorded').hidden = !here;
  if (!here) return;
  $('download').href = r.url;
  $('download').download = `${r.lesson}.session`;
}

// Starts the lesson in view again: recorded, or played from a session; a run still going is
// ended first.
async function restart(how) {
  const lesson = spielkurs.view;
  if (!lesson || !lesson.built) return;
  await endLesson();
  if (spielkurs.view !== lesson || spielkurs.module) return;
  await start(lesson, how);
}

async function playFile(file) {
  if (file.size > LARGEST_SESSION) {
    setStatus(`${file.name} is larger than ${LARGEST_SESSION >> 20} MiB: that is no session.`, true);
    return;
  }
  let text;
  try {
    text = await file.text();
  } catch (e) {
    setStatus(`${file.name} could not be read: ${e.message}`, true);
    return;
  }
  await restart({ session: { name: file.name, text } });
}

// Asks the running program to end; resolves once it has. Asked, it runs its ordinary ending at its
// next flip or event wait. One that does not (it never looks, or a message box is open) is given
// up: whatever it waits for never comes, it stays asleep and is dropped.
function endLesson() {
  const module = spielkurs.module;
  if (!module) return Promise.resolve();
  return new Promise((done) => {
    const previous = module.skEnded;
    module.skEnded = () => {
      if (previous) previous();
      done();
    };
    if (module.skFinished) return;
    // A held flip is let go, so that the program gets to see the request.
    if (module.skPresent) module.skPresent.play();
    if (typeof module.skQuit === 'function') module.skQuit();
    // A full-screen lesson ends on Escape, and one that never flips only notices that: End is
    // Escape held down until the program has ended.
    const lesson = spielkurs.lessons.find((l) => l.name === spielkurs.lesson);
    if (lesson && lesson.kind === 'fullscreen' && lesson.keys.includes('Escape')) {
      module.skEscapeHeld = true;
      sendKey('Escape', true);
    }
    setTimeout(() => {
      if (spielkurs.module === module && !module.skFinished) {
        module.skAbandoned = true;
        finish(module, null, 'given up from the page');
      }
    }, 500);
  });
}

// ---- Editing: where the page's server compiles ------------------------------------------------------

// The editor in the source pane (`view`, from editor.js) and the lesson it holds; what the
// learner wrote in each lesson stays while the page is open.
const editor = { view: null, lesson: null, texts: {}, bundle: null };
spielkurs.editor = editor;
spielkurs.takeOver = (...how) => takeOver(...how);
// Said where the page cannot edit: a copy of the site on any web server shows the sources only.
const EDITING_NEEDS = 'Editing needs ./kurs web --serve: this copy of the site shows the sources read-only.';
// The token the server wants with a compile: from the page's address when it was given one.
let compileToken = settings.get('token');

// Asks the server once whether it compiles: { on, why, lessons }.
function editingOffered() {
  if (!editingOffered.asked) {
    editingOffered.asked = (async () => {
      let offer = null;
      try {
        const headers = compileToken ? { 'x-spielkurs-token': compileToken } : {};
        const response = await fetch('compile.json', { headers, cache: 'no-store' });
        if (response.ok && /json/.test(response.headers.get('content-type') || '')) offer = await response.json();
      } catch {}
      if (!offer || typeof offer.editing !== 'boolean' || offer.static) {
        spielkurs.editing = { on: false, why: EDITING_NEEDS };
      } else if (!offer.editing) {
        spielkurs.editing = { on: false, why: `Editing is off: ${offer.why}.` };
      } else {
        compileToken = offer.token || compileToken;
        spielkurs.editing = { on: true, why: '', lessons: offer.lessons || [] };
      }
      if (spielkurs.editing.on) {
        try {
          editor.bundle = await loadEditorBundle();
        } catch (e) {
          spielkurs.editing = { on: false, why: `Editing is off: the page's editor is missing (${e.message}); ./kurs web builds it.` };
        }
      }
      return spielkurs.editing;
    })();
  }
  return editingOffered.asked;
}

function loadEditorBundle() {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'editor.js';
    script.onload = () => (window.spielkursEditor ? resolve(window.spielkursEditor) : reject(new Error('editor.js is empty')));
    script.onerror = () => reject(new Error('editor.js could not be loaded'));
    document.head.appendChild(script);
  });
}

const texts = {};
async function lessonText(lesson) {
  if (!texts[lesson.name]) {
    texts[lesson.name] = fetch(lesson.source).then((r) => {
      if (!r.ok) throw new Error(`${lesson.source}: ${r.status}`);
      return r.text();
    });
    texts[lesson.name].catch(() => delete texts[lesson.name]);
  }
  return texts[lesson.name];
}

// The source pane as an editor, where the server compiles this lesson; false where it shows the
// read-only view (and says why in one line).
async function showEditor(lesson) {
  const offer = await editingOffered();
  if (spielkurs.view !== lesson) return true;
  const on = offer.on && offer.lessons.includes(lesson.name);
  $('edit-note').textContent = on ? '' : offer.why || `The server does not compile ${lesson.name}: its source is read-only.`;
  $('edit-note').hidden = on;
  $('edit-bar').hidden = !on;
  $('editor').hidden = !on;
  $('source-view').hidden = on;
  document.body.dataset.editing = on ? 'yes' : 'no';
  if (!on) return false;
  let text;
  try {
    text = editor.texts[lesson.name] ?? await lessonText(lesson);
  } catch (e) {
    $('edit-note').textContent = `The source could not be read: ${e.message}`;
    $('edit-note').hidden = false;
    return true;
  }
  if (spielkurs.view !== lesson) return true;
  if (editor.view && editor.lesson !== lesson.name) editor.texts[editor.lesson] = editor.view.text();
  if (!editor.view) {
    editor.view = editor.bundle.create($('editor'), { text, onRun: () => runEdited(), label: `demos/${lesson.name}/main.cpp` });
    // Keys typed in the editor are the editor's, never the lesson's (one the lesson saw go down it
    // still sees come up).
    for (const type of ['keydown', 'keyup']) {
      $('editor').addEventListener(type, (e) => {
        if (!lessonKeeps.has(e)) e.stopPropagation();
      });
    }
  } else if (editor.lesson !== lesson.name) {
    editor.view.setText(text);
  }
  editor.lesson = lesson.name;
  showMessages(spielkurs.compile && spielkurs.compile.lesson === lesson.name ? spielkurs.compile.items : []);
  if (spielkurs.check && spielkurs.check.lesson === lesson.name) markLine(spielkurs.check);
  return true;
}

// The compiler's messages: at their lines in the editor, and all of them in the list under it.
function showMessages(items, note = '') {
  const list = $('compile-messages');
  list.replaceChildren();
  for (const item of items) {
    const entry = document.createElement('li');
    entry.className = item.severity;
    const where = item.line ? `${item.file ? `${item.file}, ` : ''}line ${item.line}${item.column ? `:${item.column}` : ''}` : '';
    if (item.line && !item.file) {
      const go = document.createElement('button');
      go.type = 'button';
      go.textContent = where;
      go.addEventListener('click', () => editor.view.goTo(item.line));
      entry.append(go, ` ${item.severity}: ${item.message}`);
    } else {
      entry.textContent = `${where ? `${where} ` : ''}${item.severity}: ${item.message}`;
    }
    list.appendChild(entry);
  }
  list.hidden = items.length === 0;
  if (editor.view) editor.view.showMessages(items);
  if (note) $('compile-status').textContent = note;
}

// Run: the edited main.cpp to the server; a program it makes takes over from the one running.
async function runEdited() {
  const lesson = spielkurs.view;
  if (!lesson || !editor.view || editor.lesson !== lesson.name || spielkurs.compile?.state === 'compiling') return;
  const text = editor.view.text();
  editor.texts[lesson.name] = text;
  const began = performance.now();
  spielkurs.compile = { lesson: lesson.name, state: 'compiling', items: [], began };
  $('run').disabled = true;
  $('compile-status').textContent = 'Compiling\u2026';
  let answer;
  try {
    const response = await fetch(`compile?lesson=${encodeURIComponent(lesson.name)}`, {
      method: 'POST', body: text, cache: 'no-store',
      headers: { 'content-type': 'text/plain; charset=utf-8', 'x-spielkurs-token': compileToken || '' },
    });
    const type = response.headers.get('content-type') || '';
    answer = /json/.test(type) ? await response.json() : { ok: false, why: (await response.text()).trim() };
    if (!response.ok && !answer.why) answer.why = `the server answered ${response.status}`;
  } catch (e) {
    answer = { ok: false, why: `the server could not be reached (${e.message})` };
  } finally {
    $('run').disabled = false;
  }
  const items = answer.items || [];
  const compiled = performance.now() - began;
  spielkurs.compile = { lesson: lesson.name, state: answer.ok ? 'done' : 'failed', items, took: answer.took,
    steps: answer.steps || null, compiled, began, stopped: answer.stopped || null };
  const errors = items.filter((i) => i.severity === 'error').length;
  showMessages(items, answer.ok
    ? `Compiled in ${(compiled / 1000).toFixed(1)} s${items.length ? `, with ${items.length} message${items.length > 1 ? 's' : ''}` : ''}: the new program runs.`
    : answer.why ? `Not compiled: ${answer.why}.`
    : `Not compiled: ${errors || 'no'} error${errors === 1 ? '' : 's'}; the program running goes on.`);
  if (!answer.ok || spielkurs.view !== lesson) return;
  await takeOver(lesson, { js: answer.js, wasm: answer.wasm, data: answer.data });
}

// The new program in the place of the running one: the old one ends, and the new one plays what
// the old one was given so far (its keys and windows, recorded for the timeline), unshown and as
// fast as it can, and goes on live at that very pass. With `session` ({ name, text }) it plays
// that session instead (the page's replay path); a lesson that was replaying starts afresh.
async function takeOver(lesson, program, session = null) {
  if (typeof lesson === 'string') lesson = spielkurs.lessons.find((l) => l.name === lesson);
  spielkurs.programs[lesson.name] = program;
  const old = spielkurs.module;
  const record = !!old && old.skMode === 'record';
  await endLesson();
  if (spielkurs.view !== lesson || spielkurs.module) return;
  if (session) return start(lesson, { program, session });
  // The recorder has written its closing line as the old program ended.
  let text = null;
  if (old && old.skMode !== 'replay') {
    try {
      text = old.FS.readFile(record ? RECORDING : TIMELINE, { encoding: 'utf8' });
    } catch {
      text = null;
    }
  }
  if (!text) return start(lesson, { program });
  await start(lesson, { program, record,
    continued: { text, stopAt: null, paused: false, flipsBefore: sessionPasses(text) } });
}

// Reset: the lesson's own main.cpp again, and its own program where an edited one runs.
async function resetEdited() {
  const lesson = spielkurs.view;
  if (!lesson || !editor.view) return;
  const own = await lessonText(lesson);
  editor.view.setText(own);
  delete editor.texts[lesson.name];
  spielkurs.compile = null;
  showMessages([], 'Back to the lesson\u2019s own main.cpp.');
  if (spielkurs.programs[lesson.name]) {
    delete spielkurs.programs[lesson.name];
    await endLesson();
    if (spielkurs.view === lesson && !spielkurs.module) await start(lesson);
  }
}

// ---- Pause, step and slow motion: all at the page flip ----------------------------------------------

function watchFlips(module) {
  let shown = null;
  const tick = () => {
    if (spielkurs.module !== module) return;
    const present = module.skPresent;
    if (present) {
      const s = present.state();
      if (module.skShowHeld && s.held && s.flips === 0) {
        // The first live picture is let through, and the next flip held.
        module.skShowHeld = false;
        present.step();
      }
      const flips = s.flips + module.skFlipsBefore;
      showTimeline(module, flips);
      const text = `Flip ${flips}${s.paused ? (s.held ? ' (held)' : ' (pausing)') : ''}`;
      if (text !== shown) {
        $('flips-count').textContent = text;
        shown = text;
      }
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

function pace(action) {
  const present = spielkurs.module && spielkurs.module.skPresent;
  if (!present) return;
  if (action === 'toggle') {
    if (present.state().paused) present.play();
    else present.pause();
  } else if (action === 'step') {
    present.step();
  }
  const paused = present.state().paused;
  $('pause').setAttribute('aria-pressed', String(paused));
  $('pause').textContent = paused ? 'Play' : 'Pause';
  sayFlips();
}

// ---- The timeline and rewinding ----------------------------------------------------------------------

// Starts `lesson` with `sessionText` played first, unshown and as fast as it can, to pass `stopAt`
// (or its end), then live: with `paused` it holds its first live picture until Play. What the new
// run records goes on from the session's lines; a session of passes beyond `stopAt` is cut there.
// (The program swapped in by the editor starts the same way.)
async function startWithSession(lesson, sessionText, { thenLive = true, stopAt = null, paused = false,
  record = false } = {}) {
  if (!thenLive) return start(lesson, { session: { name: `${lesson.name}.session`, text: sessionText } });
  await endLesson();
  if (spielkurs.module) return;
  const flipsBefore = stopAt != null ? stopAt : sessionPasses(sessionText);
  await start(lesson, { record, continued: { text: sessionText, stopAt, paused, flipsBefore } });
}

// The passes a session's closing line counts (0 when it has none).
function sessionPasses(text) {
  const m = /^# end after (\d+) snapshots/m.exec(text);
  return m ? Number(m[1]) : 0;
}

// The timeline over the flips played so far; a lesson that only waits for events has none.
function showTimeline(module, flips) {
  const bar = $('timeline');
  const lesson = spielkurs.lessons.find((l) => l.name === spielkurs.lesson);
  const on = !!lesson && lesson.kind === 'fullscreen' && module.skMode !== 'replay';
  $('timeline-bar').hidden = !on;
  if (!on || bar.dataset.dragging === 'yes') return;
  bar.max = String(Math.max(1, flips));
  bar.value = String(flips);
  bar.setAttribute('aria-valuetext', `flip ${flips}`);
}

// Shows the picture of an earlier flip, paused: the lesson starts again and plays the session so
// far to that pass unshown; Play goes on live from there, and what came after is dropped.
async function rewindTo(flip) {
  const module = spielkurs.module;
  const lesson = spielkurs.lessons.find((l) => l.name === spielkurs.lesson);
  if (!module || !lesson || module.skMode === 'replay' || !module.skPresent) return;
  const now = module.skPresent.state().flips + module.skFlipsBefore;
  flip = Math.max(1, Math.min(flip, now));
  const record = module.skMode === 'record';
  const started = performance.now();
  await endLesson();
  // The recorder has written its closing line as the program ended.
  let text = '';
  try {
    text = module.FS.readFile(record ? RECORDING : TIMELINE, { encoding: 'utf8' });
  } catch {
    return;
  }
  // The picture a flip shows is what the pass before it drew.
  await startWithSession(lesson, text, { stopAt: flip - 1, paused: true, record });
  spielkurs.rewound = { flip, text, startedAt: started };
  const paused = spielkurs.module && spielkurs.module.skPresent;
  $('pause').setAttribute('aria-pressed', String(!!paused));
  $('pause').textContent = paused ? 'Play' : 'Pause';
}

// For the code editor's swap and the browser tests.
spielkurs.startWithSession = startWithSession;
spielkurs.rewindTo = rewindTo;

// The flip count is said when the lesson is paused or stepped (once its flip is held) and when
// asked for, never at every flip.
function sayFlips() {
  const present = spielkurs.module && spielkurs.module.skPresent;
  if (!present) return;
  const module = spielkurs.module;
  const say = () => {
    if (spielkurs.module !== module) return;
    const s = present.state();
    if (s.paused && !s.held) {
      requestAnimationFrame(say);
      return;
    }
    const flips = s.flips + module.skFlipsBefore;
    $('flips-said').textContent = s.paused ? `Paused at flip ${flips}.` : `Playing, flip ${flips}.`;
  };
  say();
}

// ---- Keys on the screen, focus, full screen ---------------------------------------------------------

function sendKey(code, down) {
  window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup',
    { code, key: code, bubbles: true, cancelable: true }));
}

const held = new Map();  // code -> { button, flips, at, up }

function flipsNow() {
  const present = spielkurs.module && spielkurs.module.skPresent;
  return present ? present.state().flips : 0;
}

// A key is read once a pass: a tap is held until two flips have shown it (or a quarter second
// has passed, for a lesson that does not flip), so that the lesson sees every tap.
function release(code) {
  const key = held.get(code);
  if (!key) return;
  key.up = true;
  const tryRelease = () => {
    // Pressed again meanwhile: that press's own release decides.
    if (held.get(code) !== key || !key.up) return;
    if (flipsNow() >= key.flips + 2 || performance.now() - key.at > 250 || !spielkurs.module) {
      held.delete(code);
      key.button.classList.remove('down');
      sendKey(code, false);
    } else {
      requestAnimationFrame(tryRelease);
    }
  };
  tryRelease();
}

function press(code, button) {
  const key = held.get(code);
  if (key) {
    key.up = false;
    return;
  }
  held.set(code, { button, flips: flipsNow(), at: performance.now(), up: false });
  button.classList.add('down');
  sendKey(code, true);
}

function releaseTouchKeys() {
  for (const [code, key] of held) {
    key.button.classList.remove('down');
    sendKey(code, false);
  }
  held.clear();
}

function buildTouchKeys(lesson, wanted = true) {
  const box = $('touch-keys');
  box.replaceChildren();
  const keys = lesson.kind === 'fullscreen' && wanted ? lesson.keys : [];
  $('touch').hidden = keys.length === 0;
  const pad = document.createElement('div');
  pad.className = 'pad';
  for (const code of keys) {
    const [label, name] = KEY_LABELS[code] || [code, code];
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `key-${code}`;
    button.textContent = label;
    button.setAttribute('aria-label', name);
    button.dataset.code = code;
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      button.setPointerCapture(e.pointerId);
      press(code, button);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(type, () => release(code));
    }
    // A click from the keyboard or a screen reader: a press and its release.
    button.addEventListener('click', (e) => {
      if (e.detail !== 0) return;
      press(code, button);
      release(code);
    });
    button.addEventListener('contextmenu', (e) => e.preventDefault());
    (code.startsWith('Arrow') ? pad : box).appendChild(button);
  }
  if (pad.children.length) box.appendChild(pad);
  showTouchKeys(touchDevice && keys.length > 0);
}

function showTouchKeys(on) {
  $('touch-keys').hidden = !on || !$('touch-keys').children.length;
  $('touch').setAttribute('aria-pressed', String(!$('touch-keys').hidden));
}

// ---- The keys: the lesson's while its display (or a panel, or the page itself) has the focus -----------

// The keys a control of the page uses are its own while it has the focus (Enter and Space on a
// button, the arrows in the speed list or the source); every other key is the lesson's, so that a
// click on Pause does not take the keys from it. Tab leaves a lesson that does not read Tab, and
// CONTROLS_KEY leaves any.
const keysDown = new Set();
// The key-ups the lesson hears although they come from the editor: it heard their key go down.
const lessonKeeps = new WeakSet();
function lessonHasFocus(target) {
  return target === window || target === document || target === document.body ||
    target === document.documentElement || (target instanceof Node && $('stage').contains(target));
}

const MOVING_KEYS = /^(Arrow(Up|Down|Left|Right)|Home|End|PageUp|PageDown)$/;
function controlTakes(e) {
  const t = e.target;
  if (!(t instanceof Element) || lessonHasFocus(t)) return false;
  const pressable = t.matches('button, a[href], summary, label, input');
  if ((e.key === 'Enter' || e.key === ' ') && (pressable || t.matches('select'))) return true;
  return MOVING_KEYS.test(e.key) && t.matches('select, input, pre, [tabindex]:not(button)');
}

function routeKey(e) {
  if (!spielkurs.module) return;
  if (e.type === 'keydown' && e.code === CONTROLS_KEY.code && e.ctrlKey && !e.altKey && !e.metaKey) {
    e.preventDefault();
    e.stopImmediatePropagation();
    toControls();
    return;
  }
  if (e.type === 'keyup') {
    // A key the lesson saw go down it sees come up, wherever the focus is by then.
    const saw = keysDown.delete(e.code);
    if (saw) lessonKeeps.add(e);
    if (!saw && controlTakes(e)) e.stopImmediatePropagation();
    return;
  }
  // The editor's keys are its own (it stops them on their way to the lesson).
  if (e.target instanceof Node && $('editor').contains(e.target)) return;
  const lesson = spielkurs.lessons.find((l) => l.name === spielkurs.lesson);
  const tabLeaves = e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey &&
    !(lesson && lesson.keys.includes('Tab'));
  if (controlTakes(e) || tabLeaves) {
    e.stopImmediatePropagation();
    return;
  }
  keysDown.add(e.code);
}

function toControls() {
  // Pressed again on the controls, it gives the keys back to the lesson: its open box, its picture
  // or its panel.
  const display = ['.sk-message[open] .sk-buttons button', '.sk-display', '.sk-window']
    .map((what) => document.querySelector(`#stage ${what}`)).find(Boolean);
  if (display && $('controls').contains(document.activeElement)) {
    display.focus();
    return;
  }
  const first = [...document.querySelectorAll('#controls button, #controls select, #controls input')]
    .find((c) => c.getClientRects().length && getComputedStyle(c).visibility === 'visible' && !c.disabled);
  if (first) first.focus();
}

// What the program puts on the stage is made reachable here: the display takes its place in the
// focus order and names the key that leaves it, a panel's buttons are focusable, the German texts
// say that they are German, and a box is modal to the lesson only (End stays in reach). Taking the
// focus never scrolls the page: the controls stay where they are.
function adopt(node) {
  if (!(node instanceof HTMLElement)) return;
  const focus = node.focus;
  node.focus = (options) => focus.call(node, { ...options, preventScroll: true });
  if (node.classList.contains('sk-display')) {
    node.tabIndex = 0;
    node.setAttribute('role', 'application');
    node.setAttribute('aria-label', `The lesson's picture: it has the keys. ${CONTROLS_KEY.label} goes to the controls.`);
  } else if (node.classList.contains('sk-window')) {
    node.lang = 'de';
    node.setAttribute('role', 'group');
    node.setAttribute('aria-label', node.querySelector('.sk-title')?.textContent || 'Fenster');
    for (const b of node.querySelectorAll('.sk-titlebar button')) {
      b.tabIndex = 0;
      b.type = 'button';
    }
  } else if (node.classList.contains('sk-message')) {
    node.lang = 'de';
    const lesson = spielkurs.lessons.find((l) => l.name === spielkurs.lesson);
    const text = node.querySelector('.sk-text');
    if (lesson && text) text.textContent = learnerPaths(lesson, text.textContent);
    node.setAttribute('aria-labelledby', 'sk-message-title');
    const title = node.querySelector('.sk-title');
    if (title) title.id = 'sk-message-title';
    node.showModal = () => node.show();
  }
}

function showFocusLost(lost) {
  // A replay does not wait for the keys.
  const running = spielkurs.module && spielkurs.view && spielkurs.view.kind === 'fullscreen' &&
    spielkurs.mode !== 'replay';
  $('focus-lost').hidden = !(lost && running);
}

let escapeReachesLesson = false;

function updateHint() {
  const lesson = spielkurs.view;
  if (!lesson) return;
  let hint = lesson.controls;
  if (document.fullscreenElement && lesson.keys.includes('Escape')) {
    hint += escapeReachesLesson
      ? ' In full screen Escape still goes to the lesson; hold Escape to leave full screen.'
      : ' In full screen the browser takes Escape to leave full screen: End ends the lesson.';
  } else if (lesson.kind === 'fullscreen') {
    hint += ' End or the browser\u2019s Back end it too.';
  }
  hint += ` ${CONTROLS_KEY.label} takes the keys to the controls.`;
  $('keys-hint').textContent = hint;
}

async function toggleFullscreen() {
  if (document.fullscreenElement) {
    await document.exitFullscreen();
    return;
  }
  try {
    await $('player').requestFullscreen({ navigationUI: 'hide' });
    escapeReachesLesson = false;
    // Where the browser offers it, Escape is kept for the lesson (holding it leaves).
    if (navigator.keyboard && navigator.keyboard.lock) {
      await navigator.keyboard.lock(['Escape']);
      escapeReachesLesson = true;
    }
  } catch {}
  updateHint();
}

// ---- Views and addresses ----------------------------------------------------------------------------

async function openLesson(name, address) {
  const lesson = spielkurs.lessons.find((l) => l.name === name);
  if (!lesson) {
    history.replaceState(history.state, '', '#/');
    await openList(`There is no lesson named \u201c${shortened(name)}\u201d.`);
    return;
  }
  if (spielkurs.module && spielkurs.lesson !== name) await endLesson();
  if (address !== addressChanges) return;  // asked for something else meanwhile
  const fromList = spielkurs.view !== lesson;
  spielkurs.view = lesson;
  $('list').hidden = true;
  $('lesson').hidden = false;
  // A card far down the list leaves the page scrolled: the lesson view starts at its top.
  if (fromList) window.scrollTo(0, 0);
  if (fromList) $('last-picture').hidden = true;
  document.body.dataset.lesson = lesson.name;
  document.title = `${lesson.number} ${lesson.name} \u2013 Spielkurs`;
  $('lesson-number').textContent = String(lesson.number);
  $('lesson-name').textContent = lesson.name;
  $('lesson-summary').textContent = lesson.summary;
  showKind(lesson);
  updateHint();
  showSource(lesson);
  showRecording();
  if (spielkurs.module) return;  // it is running already
  // On a short, wide screen the player takes the whole height: it is scrolled to the top.
  if (fromList && shortWide.matches) scrollTo(0, Math.floor($('player').getBoundingClientRect().top + scrollY));
  if (!lesson.built) {
    document.body.dataset.state = 'ended';
    $('ended-text').textContent = `${lesson.name} is not built yet: ./kurs web builds it.`;
    $('ended').hidden = false;
    $('end').hidden = true;
    $('again').hidden = true;
    return;
  }
  await start(lesson);
}

async function openList(note) {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  await endLesson();
  document.title = 'Spielkurs';
  showList(note);
}

// One change of view at a time; when the address has changed again meanwhile only the latest
// is shown, and nothing asked for in between is started.
let changing = Promise.resolve();
let addressChanges = 0;
const shortWide = matchMedia('(orientation: landscape) and (max-height: 540px)');
function route() {
  const address = ++addressChanges;
  changing = changing.then(() => {
    if (address !== addressChanges) return null;
    const hash = location.hash;
    const found = /^#\/([A-Za-z0-9_-]+)\/?$/.exec(hash);
    if (found) return openLesson(found[1], address);
    if (/^(#\/?)?$/.test(hash)) return openList();
    let shown = hash;
    try {
      shown = decodeURIComponent(hash);
    } catch {}
    history.replaceState(history.state, '', '#/');
    return openList(`There is no page at the address \u201c${shortened(shown)}\u201d: here are the lessons.`);
  }).catch((e) => console.error(e));
  return changing;
}

// Every entry of the page's history is marked as the page's own; a lesson's address opened
// directly gets the list beneath it, so that Back leads to the list, not off the site.
function prepareHistory() {
  if (history.state && history.state.spielkurs) return;
  if (/^#\/./.test(location.hash)) {
    const lessonAddress = location.hash;
    history.replaceState({ spielkurs: true }, '', '#/');
    history.pushState({ spielkurs: true }, '', lessonAddress);
  } else {
    history.replaceState({ spielkurs: true }, '');
  }
}

async function main() {
  spielkurs.lessons = await loadLessons();
  buildList();
  $('end').addEventListener('click', () => endLesson());
  const again = () => {
    if (spielkurs.view && !spielkurs.module) start(spielkurs.view);
  };
  const stage = $('stage');
  stage.appendChild = function appendChild(node) {
    adopt(node);
    return Node.prototype.appendChild.call(this, node);
  };
  window.addEventListener('keydown', routeKey, true);
  window.addEventListener('keyup', routeKey, true);
  $('flips').addEventListener('click', () => {
    const present = spielkurs.module && spielkurs.module.skPresent;
    if (present) $('flips-said').textContent = `Flip ${present.state().flips}.`;
  });
  $('again').addEventListener('click', again);
  $('record').addEventListener('click', () => {
    // Pressed during a recording, it stops it, as Stop does.
    if (spielkurs.mode === 'record') endLesson();
    else restart({ record: true });
  });
  $('play-recorded').addEventListener('click', () => {
    const r = spielkurs.recording;
    if (r) restart({ session: { name: `${r.lesson}.session`, text: r.text } });
  });
  $('session-file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) playFile(file);
  });
  $('ended-again').addEventListener('click', again);
  $('pause').addEventListener('click', () => pace('toggle'));
  $('step').addEventListener('click', () => pace('step'));
  $('step-back').addEventListener('click', () => {
    const module = spielkurs.module;
    if (module && module.skPresent) rewindTo(module.skPresent.state().flips + module.skFlipsBefore - 1);
  });
  const timeline = $('timeline');
  timeline.addEventListener('input', () => { timeline.dataset.dragging = 'yes'; });
  timeline.addEventListener('change', () => {
    timeline.dataset.dragging = 'no';
    rewindTo(Number(timeline.value));
  });
  $('speed').addEventListener('change', (e) => {
    const present = spielkurs.module && spielkurs.module.skPresent;
    if (present) present.slow(Number(e.target.value));
  });
  $('touch').addEventListener('click', () => showTouchKeys($('touch-keys').hidden));
  $('run').addEventListener('click', () => runEdited());
  $('reset').addEventListener('click', () => resetEdited());
  $('fullscreen').hidden = !document.fullscreenEnabled;
  $('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', () => {
    const on = !!document.fullscreenElement;
    $('fullscreen').setAttribute('aria-pressed', String(on));
    $('fullscreen').textContent = on ? 'Leave full screen' : 'Full screen';
    if (!on && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (!on) escapeReachesLesson = false;
    updateHint();
    fitDesktop();
  });
  window.addEventListener('blur', () => showFocusLost(true));
  window.addEventListener('focus', () => showFocusLost(false));
  document.addEventListener('visibilitychange', () => showFocusLost(document.hidden));
  $('focus-lost').addEventListener('click', () => {
    $('focus-lost').hidden = true;
    window.focus();
    // The click proves the page has the focus; the lesson hears it as the page getting it back.
    if (document.hasFocus()) window.dispatchEvent(new Event('focus'));
  });
  window.addEventListener('resize', fitDesktop);
  window.addEventListener('hashchange', () => {
    if (!history.state) history.replaceState({ spielkurs: true }, '');
    route();
  });
  prepareHistory();
  await route();
  document.body.dataset.ready = 'yes';
}

main();
