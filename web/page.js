// The lesson page: lists the lessons, runs one in place, and comes back to the list when it ends.
'use strict';

const LESSONS = [
  { name: 'greeting', kind: 'desktop', text: 'The smallest program: one message box with a greeting.',
    keys: 'OK, Enter or Escape closes the box and ends the program.' },
  { name: 'window_shapes', kind: 'desktop', text: 'A window of its own: a red circle and a green square drawn after every event.',
    keys: 'The close button of the window ends the program.' },
  { name: 'blank_screen', kind: 'screen', text: 'Takes over the whole display and keeps it black: the frame every full-screen lesson shares.',
    keys: 'Escape ends the program.' },
  { name: 'sprite_steer', kind: 'screen', text: 'One image twice on green: steer one copy, and "KOLLISION" appears while the two touch.',
    keys: 'Arrow keys steer, Escape ends.' },
  { name: 'sprite_anim', kind: 'screen', text: 'A looping animation played from numbered image files.',
    keys: 'Escape ends the program.' },
  { name: 'sprite_effects', kind: 'screen', text: 'Frames composed off screen: a background, an icon fading in, colour filters sweeping across.',
    keys: 'Escape ends the program.' },
];

// What the page is doing, for people and for the browser tests.
const spielkurs = { lesson: null, module: null, last: null };
window.spielkurs = spielkurs;

const loaded = {};

function loadScript(name) {
  if (!loaded[name]) {
    loaded[name] = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `lessons/${name}.js`;
      script.onload = () => resolve(window[`spielkurs_${name}`]);
      script.onerror = () => reject(new Error(`lessons/${name}.js could not be loaded`));
      document.head.appendChild(script);
    });
  }
  return loaded[name];
}

function setStatus(text) {
  document.getElementById('status').textContent = text;
}

function showList() {
  document.body.dataset.state = 'list';
  delete document.body.dataset.lesson;
  document.getElementById('run').hidden = true;
  document.getElementById('lessons').hidden = false;
  document.getElementById('top').hidden = false;
}

// The program has ended (or was given up): take down what it showed and go back to the list.
function finish(module, status, error) {
  if (spielkurs.module !== module) return;
  // onExit runs inside the program's last call; clean up once it has unwound.
  setTimeout(() => {
    if (typeof module.skRelease === 'function') module.skRelease();
    document.getElementById('stage').replaceChildren();
    spielkurs.last = { lesson: spielkurs.lesson, status, error: error ? String(error) : null };
    spielkurs.lesson = null;
    spielkurs.module = null;
    showList();
    const button = document.querySelector(`[data-lesson="${spielkurs.last.lesson}"] button`);
    if (button) button.focus();
    if (error) setStatus(`${spielkurs.last.lesson} stopped: ${error}`);
    else setStatus(`${spielkurs.last.lesson} ended${status ? ` with status ${status}` : ''}.`);
  }, 0);
}

async function start(lesson) {
  if (spielkurs.module) return;
  setStatus('');
  const stage = document.getElementById('stage');
  stage.replaceChildren();
  stage.className = lesson.kind;
  document.getElementById('running').textContent = lesson.name;
  document.getElementById('hint').textContent = lesson.keys;
  document.getElementById('lessons').hidden = true;
  document.getElementById('top').hidden = true;
  document.getElementById('run').hidden = false;
  document.body.dataset.state = 'running';
  document.body.dataset.lesson = lesson.name;
  const module = {
    skStage: stage,
    // The program's .wasm and its packaged images lie beside its script.
    locateFile: (file) => `lessons/${file}`,
    print: (text) => console.log(`${lesson.name}: ${text}`),
    printErr: (text) => console.error(`${lesson.name}: ${text}`),
    onExit: (status) => finish(module, status, null),
    onAbort: (what) => finish(module, null, what || 'aborted'),
  };
  spielkurs.lesson = lesson.name;
  spielkurs.module = module;
  try {
    const factory = await loadScript(lesson.name);
    factory(module).catch((e) => finish(module, null, e));
  } catch (e) {
    finish(module, null, e);
  }
}

function back() {
  const module = spielkurs.module;
  if (!module) return;
  // Asked to end, the program runs its ordinary ending at its next flip or event wait. One that
  // does not (it never flips, or a message box is open) is given up: whatever it waits for never
  // comes, it stays asleep and is dropped.
  if (typeof module.skQuit === 'function') module.skQuit();
  setTimeout(() => {
    module.skAbandoned = true;
    finish(module, null, 'given up from the page');
  }, 500);
}

async function listLessons() {
  let built = { lessons: LESSONS.map((l) => l.name), pictures: [] };
  try {
    const response = await fetch('lessons/built.json');
    if (response.ok) built = await response.json();
  } catch (e) {
    // Without the list every lesson is offered; one that is missing says so when started.
  }
  const list = document.getElementById('lessons');
  for (const lesson of LESSONS) {
    const card = document.createElement('article');
    card.className = 'lesson';
    card.dataset.lesson = lesson.name;
    let picture;
    if (built.pictures.includes(lesson.name)) {
      picture = document.createElement('img');
      picture.src = `pictures/${lesson.name}.png`;
      picture.alt = `${lesson.name} running`;
    } else {
      picture = document.createElement('div');
      picture.className = 'no-picture';
      picture.textContent = lesson.kind === 'screen' ? 'full screen' : 'on the desktop';
    }
    const title = document.createElement('h2');
    title.textContent = lesson.name;
    const text = document.createElement('p');
    text.textContent = lesson.text;
    const keys = document.createElement('p');
    keys.className = 'keys';
    keys.textContent = lesson.keys;
    const button = document.createElement('button');
    button.type = 'button';
    if (built.lessons.includes(lesson.name)) {
      button.textContent = 'Start';
      button.addEventListener('click', () => start(lesson));
    } else {
      button.textContent = 'Not built yet';
      button.disabled = true;
    }
    card.append(picture, title, text, keys, button);
    list.appendChild(card);
  }
  document.getElementById('back').addEventListener('click', back);
  document.body.dataset.ready = 'yes';
}

listLessons();
