// Compiles a learner's main.cpp for the page: each compile in a sandbox of its own, with limits.
//
// The commands are the web build's own (compile_commands.json and `ninja -t commands`), so that an
// edited lesson is built as the lesson was, against the prebuilt runtime and frame libraries; only
// what makes no difference to the program is done quicker (the link's optimisation, em++'s start).
// Each step runs under bubblewrap: no network, no other processes to see, /usr read-only, the
// runtime's headers, libraries and the lesson's images read-only at the paths the commands name,
// and only the compile's own folder writable. Nothing else of the machine (the home folder, /etc,
// the rest of the checkout) exists in there, so an #include of it finds nothing.
import { execFile, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { chown, mkdir, mkdtemp, readFile, readdir, realpath, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, isAbsolute, join, resolve, sep } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

function setting(name, fallback) {
  const value = Number(process.env[name]);
  return Number.isFinite(value) && value > 0 ? value : fallback;
}

// The limits of one compile (makeCompiler takes others); SPIELKURS_COMPILE_SECONDS sets the time.
export const LIMITS = {
  seconds: setting('SPIELKURS_COMPILE_SECONDS', 60),  // CPU time of each process, and the wall time
  memory: 4 * 2 ** 30,         // address space of each process: node and wasm-opt reserve much of it
  processes: 256,           // the compiler's threads count as processes too
  output: 64 << 10,         // the compiler's messages kept; beyond this it is stopped
  source: 256 << 10,        // the largest main.cpp taken
  files: 64 << 20,          // the largest file a compile may write
};

// The user the sandbox runs as when the server runs as root: root is exempt from the process limit.
const NOBODY = 65534;
// Where the compile's own folder lies in the sandbox; the source is at demos/<name>/main.cpp in it,
// so that a debug check names it as it names the lesson's own.
const WORK = '/lesson';
const HEADER = /\.(h|hh|hpp|hxx|inc)$/;
// What emcc -O2 hands wasm-opt besides -O2 itself, for the edited program's link at -O1: the
// optimisation level Asyncify's own passes run at, and what the optimiser may assume.
const EDITED_PASSES = ['--post-emscripten', '--low-memory-unused', '--zero-filled-memory',
  '--optimize-level=2', '--shrink-level=0'];

// Splits a command line into its words (the build writes plain words, quoted where needed).
export function words(line) {
  const out = [];
  let word = null;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (c === ' ' || c === '\t') {
      if (word !== null) out.push(word);
      word = null;
    } else if (c === "'") {
      const end = line.indexOf("'", i + 1);
      if (end < 0) throw new Error('unclosed quote');
      word = (word ?? '') + line.slice(i + 1, end);
      i = end;
    } else if (c === '"') {
      let text = '';
      for (i++; i < line.length && line[i] !== '"'; i++) text += line[i] === '\\' ? line[++i] : line[i];
      if (i >= line.length) throw new Error('unclosed quote');
      word = (word ?? '') + text;
    } else if (c === '\\') {
      word = (word ?? '') + line[++i];
    } else if ('$`;|&<>(){}*?'.includes(c)) {
      throw new Error(`the command holds '${c}'`);
    } else {
      word = (word ?? '') + c;
    }
  }
  if (word !== null) out.push(word);
  return out;
}

async function headersUnder(dir) {
  const found = [];
  for (const entry of await readdir(dir, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && HEADER.test(entry.name)) found.push(join(entry.parentPath ?? entry.path, entry.name));
  }
  return found;
}

const outsideUsr = (path) => !(path === '/usr' || path.startsWith('/usr/'));

// The two steps of one lesson, as argument lists for the sandbox, and the files they need.
async function lessonCommands(root, build, name, entries) {
  const source = join(root, 'demos', name, 'main.cpp');
  const entry = entries.find((e) => resolve(build, e.file) === source && (e.output || e.command).includes(`lesson_${name}.dir`));
  if (!entry) throw new Error(`${name}: no compile command in compile_commands.json`);
  const binds = new Set();
  const compile = [];
  const given = entry.arguments || words(entry.command);
  for (let i = 0; i < given.length; i++) {
    const w = given[i];
    if (w === '-o') {
      compile.push('-o', `${WORK}/main.o`);
      i++;
    } else if (w === '-c') {
      compile.push('-c', `${WORK}/demos/${name}/main.cpp`);
      i++;
    } else if (w === source) {
      compile.push(`${WORK}/demos/${name}/main.cpp`);
    } else if (w === '-Werror') {
      // A learner's warning is shown as a warning, never a failed build.
    } else if (w.startsWith('-fmacro-prefix-map=')) {
      compile.push(`-fmacro-prefix-map=${WORK}/=`);
    } else if (w.startsWith('-I') || w === '-isystem') {
      const dir = resolve(build, w === '-isystem' || w === '-I' ? given[++i] : w.slice(2));
      compile.push('-I', dir);
      if (outsideUsr(dir)) for (const h of await headersUnder(dir)) binds.add(h);
    } else if (i > 0 && isAbsolute(w) && outsideUsr(w)) {
      throw new Error(`${name}: the compile command names ${w}, which the sandbox does not offer`);
    } else {
      compile.push(w);
    }
  }
  // Messages that never show a line of source: no included file's text is echoed, whatever it is.
  compile.splice(1, 0, '-fno-caret-diagnostics', '-fdiagnostics-color=never', '-ferror-limit=20');

  const { stdout } = await run('ninja', ['-C', build, '-t', 'commands', `lesson_${name}`], { maxBuffer: 16 << 20 });
  const line = stdout.split('\n').find((l) => l.includes(` -o site/lessons/${name}.js `));
  if (!line) throw new Error(`${name}: no link command from ninja`);
  const link = [];
  const linkWords = words(line.replace(/^\s*:\s*&&\s*/, '').replace(/\s*&&\s*:\s*$/, ''));
  for (let i = 0; i < linkWords.length; i++) {
    const w = linkWords[i];
    if (w === '-O2' || w === '-O3') {
      // The learner waits for this link, and wasm-opt's -O2 over the whole program before Asyncify
      // is half of its time, the JS passes after it (dead code, whitespace) much of the rest. At
      // -O1 neither runs; Asyncify is given -O2's level for the functions it instruments, which
      // it optimises on its own, and the flags -O2 gives wasm-opt. The same program, a larger file.
      link.push('-O1', `-sBINARYEN_EXTRA_PASSES=${EDITED_PASSES.join(',')}`);
    } else if (w === '-o') {
      link.push('-o', `${WORK}/out/${name}.js`);
      i++;
    } else if (w.endsWith('.o') && !w.startsWith('-')) {
      link.push(`${WORK}/main.o`);
    } else if (w === '--preload-file' || w === '--js-library' || w === '--pre-js' || w === '--post-js') {
      const value = linkWords[++i];
      const at = w === '--preload-file' ? value.indexOf('@') : -1;
      const file = resolve(build, at < 0 ? value : value.slice(0, at));
      binds.add(file);
      link.push(w, at < 0 ? file : file + value.slice(at));
    } else if (w.endsWith('.a') && !w.startsWith('-')) {
      const file = resolve(build, w);
      binds.add(file);
      link.push(file);
    } else if (i > 0 && !w.startsWith('-')) {
      throw new Error(`${name}: the link command names ${w}, which the sandbox does not offer`);
    } else {
      link.push(w);
    }
  }
  // The wasm's debug sections are of no use here: the linker leaves them out rather than writing
  // megabytes that the next tool reads and drops (wasm-opt strips them at the end anyway).
  link.push('-Wl,--strip-debug');
  if (outsideUsr(compile[0]) || outsideUsr(link[0])) throw new Error(`${name}: the compiler is not Debian's`);
  return { compile, ...(await packagedOnce(name, link)), binds: [...binds] };
}

// The lesson's images are the same at every Run: they are packaged once, as em++ packages them (its
// file packager, with the arguments em++ gives it), and the link takes the package's script as em++
// does, ahead of any other --pre-js, with the file system the package needs. `packager` is that
// step, `link` the link without packaging; where the link asks for more of the packager than
// em++'s plain preloading (or spells a setting in two words), it packages as it did.
async function packagedOnce(name, link) {
  const at = link.indexOf('--preload-file');
  const other = /^(--embed-file|--exclude-file|--use-preload-cache|--use-preload-plugins|--pre-js|-s|-sLZ4(=.*)?)$/;
  if (at < 0 || link.some((w) => other.test(w))) return { link };
  let tool;
  try {
    tool = join(dirname(await realpath(link[0])), 'tools', 'file_packager');
    await stat(tool);
  } catch {
    return { link };
  }
  const setting = (key, fallback) => link.filter((w) => w.startsWith(`-s${key}=`)).map((w) => w.slice(key.length + 3)).pop() ?? fallback;
  const environment = setting('ENVIRONMENT', '');
  const files = [];
  const rest = [];
  for (let i = 0; i < link.length; i++) {
    if (link[i] === '--preload-file') {
      if (i === at) rest.push('--pre-js', `${WORK}/package.js`, '-sFORCE_FILESYSTEM=1');
      files.push(link[++i]);
    } else {
      rest.push(link[i]);
    }
  }
  const packager = [tool, `${WORK}/out/${name}.data`, '--from-emcc', `--export-name=${setting('EXPORT_NAME', 'Module')}`,
    '--preload', ...files, ...(environment && !environment.split(',').includes('node') ? ['--no-node'] : []),
    `--js-output=${WORK}/package.js`];
  return { link: rest, packager, packaged: files.map((f) => f.replace(/@.*$/, '')) };
}

// Why a step that did not end by itself was stopped, as the learner reads it.
function stoppedText(reason, limits) {
  return {
    time: `The compile was stopped at its time limit (${limits.seconds} s): does something include itself, or recurse without end?`,
    output: `The compile was stopped: its messages passed ${limits.output >> 10} KB. The first ones are shown.`,
    memory: 'The compile was stopped at its memory limit.',
  }[reason];
}

// Runs one step in the sandbox; resolves to { status, output, stopped }. Never rejects.
function sandboxed(argv, { dir, binds, asNobody, limits, bwrap }) {
  const args = [`--cpu=${limits.seconds}`, `--as=${limits.memory}`, `--nproc=${limits.processes}`,
    `--fsize=${limits.files}`, '--core=0', '--'];
  if (asNobody) args.push('setpriv', `--reuid=${NOBODY}`, `--regid=${NOBODY}`, '--clear-groups', '--inh-caps=-all');
  args.push(bwrap, '--unshare-all', '--die-with-parent', '--new-session', '--cap-drop', 'ALL', '--clearenv',
    '--setenv', 'PATH', '/usr/bin', '--setenv', 'HOME', '/tmp', '--setenv', 'NODE_PATH', '/usr/share/nodejs',
    // The tools are not checked at each step: a broken one shows in the first compile at the start.
    '--setenv', 'EMCC_SKIP_SANITY_CHECK', '1',
    '--ro-bind', '/usr', '/usr', '--symlink', 'usr/bin', '/bin', '--symlink', 'usr/lib', '/lib',
    '--symlink', 'usr/lib64', '/lib64', '--dev', '/dev', '--size', String(limits.files), '--tmpfs', '/tmp',
    '--bind', dir, WORK);
  for (const file of binds) args.push('--ro-bind', file, file);
  args.push('--chdir', WORK, '--', ...argv);
  return new Promise((done) => {
    let output = '';
    let stopped = null;
    const child = spawn('prlimit', args, { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    const stop = (reason) => {
      if (!stopped) stopped = reason;
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {}
    };
    const timer = setTimeout(() => stop('time'), limits.seconds * 1000);
    const take = (chunk) => {
      if (stopped) return;
      output += chunk;
      if (output.length > limits.output) {
        output = output.slice(0, limits.output);
        stop('output');
      }
    };
    child.stdout.setEncoding('utf8').on('data', take);
    child.stderr.setEncoding('utf8').on('data', take);
    child.on('error', (e) => {
      output += `${e.message}\n`;
    });
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      if (!stopped && /CPU time limit exceeded|signal 24|SIGXCPU/i.test(output + signal)) stopped = 'time';
      if (!stopped && /out of memory|std::bad_alloc|Cannot allocate memory/i.test(output)) stopped = 'memory';
      done({ status: stopped ? null : status, output, stopped });
    });
  });
}

// The compiler's messages as the page shows them: those in the learner's file at their lines, those
// in the runtime's headers named by the header; a message about any other file is not shown, and
// no line that is not a message of the compiler passes (so no file's text ever does).
export function messages(output, name, allowed, root = '') {
  const own = `${WORK}/demos/${name}/main.cpp`;
  const items = [];
  const lines = [];
  const shown = (file) => file === own || allowed.some((a) => file === a || file.startsWith(a + sep)) ||
    file.startsWith('/usr/share/emscripten/');
  const learner = (file) => (file === own ? `demos/${name}/main.cpp`
    : root && file.startsWith(`${root}/`) ? file.slice(root.length + 1) : file);
  // A message in a file outside is shown at the line of main.cpp that included it.
  let includedAt = null;
  for (const text of output.split('\n')) {
    let found = /^(.+?):(\d+):(\d+): (fatal error|error|warning|note): (.*)$/.exec(text);
    if (found) {
      const [, file, line, column, severity, message] = found;
      const kind = severity === 'fatal error' ? 'error' : severity;
      if (!shown(file)) {
        const hidden = `${severity}: in a file outside the lesson's headers (not shown)`;
        if (lines.at(-1) !== hidden) lines.push(hidden);
        if (includedAt && !items.some((i) => i.line === includedAt && i.hidden)) {
          items.push({ line: includedAt, column: 1, severity: kind, hidden: true,
            message: 'this file is outside the lesson\'s headers: its messages are not shown' });
        }
        continue;
      }
      if (file === own) includedAt = null;
      const item = { line: Number(line), column: Number(column), severity: kind, message };
      if (file !== own) item.file = learner(file);
      if (items.length < 200) items.push(item);
      lines.push(`${learner(file)}:${line}:${column}: ${severity}: ${message}`);
      continue;
    }
    found = /^(?:In file included from|\s+from) (.+?):(\d+)[:,]$/.exec(text);
    if (found && found[1] === own) includedAt = Number(found[2]);
    found = /^In file included from (.+?):(\d+):$/.exec(text);
    if (found) {
      lines.push(shown(found[1]) ? `In file included from ${learner(found[1])}:${found[2]}:` : 'In file included from a file outside the lesson\'s headers:');
      continue;
    }
    if (/^\d+ (errors?|warnings?)( and \d+ (errors?|warnings?))? generated\.$/.test(text)) {
      lines.push(text);
      continue;
    }
    // The linker's and the compiler driver's own errors (an undefined function, a missing main).
    found = /^(wasm-ld|em\+\+|emcc|clang[^:]*): (error|warning): (.*)$/.exec(text);
    // (The driver's note that the compiler failed repeats its whole command line: not shown.)
    if (found && !/^'.*' failed \(returned -?\d+\)$/.test(found[3])) {
      const message = found[3].replaceAll(`${WORK}/main.o: `, '').replaceAll(own, `demos/${name}/main.cpp`);
      if (message.includes('/') && !message.includes(`demos/${name}/main.cpp`) && !/undefined symbol/.test(message)) {
        lines.push(`${found[1]}: ${found[2]}: (a message naming a file, not shown)`);
      } else {
        lines.push(`${found[1]}: ${found[2]}: ${message}`);
        items.push({ severity: found[2], message: `${found[1]}: ${message}` });
      }
    }
  }
  return { items, text: lines.join('\n') };
}

// Sets up compiling for the lessons of `site` built in `build` (the web build's folder); resolves to
// the compiler, whose `ready` says in one line why it cannot compile where it cannot.
// `bwrap` names the sandbox's program (the tests name one that is not there).
export async function makeCompiler({ root, build, site, limits = {}, bwrap = 'bwrap' }) {
  const asNobody = process.getuid?.() === 0;
  limits = { ...LIMITS, ...limits };
  const lessons = new Map();
  let headers = [];
  // The compile's own folder, with `source` as the lesson's main.cpp: the sandbox's options.
  const workDir = async (name, source) => {
    const dir = await mkdtemp(join(tmpdir(), 'spielkurs-compile-'));
    await mkdir(join(dir, 'demos', name), { recursive: true });
    await mkdir(join(dir, 'out'));
    await writeFile(join(dir, 'demos', name, 'main.cpp'), source);
    if (asNobody) {
      for (const d of [dir, join(dir, 'demos'), join(dir, 'demos', name), join(dir, 'out')]) await chown(d, NOBODY, NOBODY);
    }
    return { dir, binds: lessons.get(name).binds, asNobody, limits, bwrap };
  };
  const compiler = {
    lessons, ready: null, why: null, limits,
    // Compiles `source` as lesson `name`: { ok, files: {name: Buffer}, items, text, stopped, steps },
    // `steps` the milliseconds of the compile and of the link.
    async compile(name, source) {
      const commands = lessons.get(name);
      if (!commands) return { ok: false, items: [], text: `There is no lesson named ${name} to compile.` };
      const options = await workDir(name, source);
      const { dir } = options;
      try {
        const said = [];
        const steps = {};
        let began = Date.now();
        // A package not made yet is made beside the compile.
        const packing = commands.packager ? packageFor(name, commands, options) : null;
        let step = await sandboxed(commands.direct || commands.compile, options);
        steps.compile = Date.now() - began;
        said.push(step.output);
        const made = packing && await packing;
        if (made?.failed) {
          step = made.failed;
          said.push(step.output);
        }
        if (!step.stopped && step.status === 0) {
          began = Date.now();
          if (made) await writeFile(join(dir, 'package.js'), made.js);
          step = await sandboxed(commands.link, options);
          steps.link = Date.now() - began;
          said.push(step.output);
        }
        const { items, text } = messages(said.join('\n'), name, headers, root);
        if (step.stopped || step.status !== 0) {
          const note = step.stopped ? stoppedText(step.stopped, limits) : '';
          if (step.stopped) items.unshift({ severity: 'error', message: note });
          // `raw` is for the server's own terminal, never for the page.
          return { ok: false, items, text: [note, text].filter(Boolean).join('\n'), stopped: step.stopped, raw: said.join('\n') };
        }
        const files = {};
        for (const suffix of ['.js', '.wasm', '.data']) {
          try {
            files[name + suffix] = await readFile(join(dir, 'out', name + suffix));
          } catch {}
        }
        if (made) files[`${name}.data`] = made.data;
        return { ok: true, files, items, text, steps };
      } finally {
        await rm(dir, { recursive: true, force: true });
      }
    },
  };

  // Each lesson's package, made by its first compile and made again when a packaged file changed:
  // { key, js, data }. Resolves to that, or to { failed: the packager's step }.
  const packages = new Map();
  const packageFor = async (name, commands, options) => {
    const key = JSON.stringify(await Promise.all(commands.packaged.map(async (f) => {
      const s = await stat(f);
      return [f, s.size, s.mtimeMs, s.ino];
    })));
    const kept = packages.get(name);
    if (kept && kept.key === key) return kept;
    const step = await sandboxed(commands.packager, options);
    if (step.stopped || step.status !== 0) return { failed: step };
    // em++ takes the packager's script as it prints it, with a line's end after it.
    const made = { key, js: `${await readFile(join(options.dir, 'package.js'), 'utf8')}\n`,
      data: await readFile(join(options.dir, 'out', `${name}.data`)) };
    packages.set(name, made);
    return made;
  };

  // The compiler em++ starts for a compile, run by the step itself: em++ is a Python program whose
  // own start is most of a small compile's time. em++ -v prints the command line it runs; that
  // command, run in the sandbox, must write the very object em++ wrote, or em++ stays. It is used
  // for every lesson whose compile command differs from the probed one only in the lesson's name.
  const findCompiler = async (name, source) => {
    const { compile } = lessons.get(name);
    const options = await workDir(name, source);
    try {
      const told = await sandboxed([compile[0], '-v', ...compile.slice(1)], options);
      if (told.stopped || told.status !== 0) return null;
      const line = told.output.split('\n').find((l) => /^ "\/usr\/[^"]*clang[^"]*" /.test(l) && !l.includes(' -cc1 '));
      if (!line) return null;
      const said = words(line.trim());
      const prefix = said.slice(0, said.indexOf('-v'));
      if (prefix.length < 2 || outsideUsr(prefix[0])) return null;
      const object = join(options.dir, 'main.o');
      const own = await readFile(object);
      await rm(object);
      const direct = await sandboxed([...prefix, ...compile.slice(1)], options);
      if (direct.stopped || direct.status !== 0 || !own.equals(await readFile(object))) return null;
      return prefix;
    } catch {
      return null;
    } finally {
      await rm(options.dir, { recursive: true, force: true });
    }
  };
  // A compile command without its lesson's name: lessons alike in this are compiled alike.
  const shape = (name, argv) => JSON.stringify(argv.map((w) => w.replaceAll(`/demos/${name}/`, '/demos/*/')));
  try {
    const entries = JSON.parse(await readFile(join(build, 'compile_commands.json'), 'utf8'));
    const { lessons: listed } = JSON.parse(await readFile(join(site, 'lessons', 'lessons.json'), 'utf8'));
    for (const { name } of listed) {
      lessons.set(name, await lessonCommands(root, build, name, entries));
    }
    const binds = new Set([...lessons.values()].flatMap((l) => l.binds));
    for (const b of binds) await stat(b);
    headers = [...binds].filter((b) => HEADER.test(b)).map((b) => b.slice(0, b.lastIndexOf('/')));
  } catch (e) {
    compiler.why = `the web build's commands could not be read (${e.message})`;
    lessons.clear();
    compiler.ready = Promise.resolve(false);
    return compiler;
  }
  // A first compile in the sandbox says at once whether it works here at all.
  compiler.ready = (async () => {
    try {
      await run(bwrap, ['--ro-bind', '/usr', '/usr', '--symlink', 'usr/bin', '/bin', '--symlink', 'usr/lib', '/lib',
        '--symlink', 'usr/lib64', '/lib64', '--unshare-all', '/usr/bin/true']);
    } catch (e) {
      compiler.why = `bubblewrap is unavailable or cannot make a sandbox here (${(e.stderr || e.message).trim().split('\n')[0]}); apt-get install bubblewrap`;
      lessons.clear();
      return false;
    }
    const [name] = lessons.keys();
    const source = await readFile(join(root, 'demos', name, 'main.cpp'), 'utf8');
    const probe = await compiler.compile(name, source);
    if (!probe.ok) {
      compiler.why = `emscripten does not work in the sandbox (${probe.raw.trim().split('\n')[0] || 'no message'})`;
      lessons.clear();
      return false;
    }
    // Once for each kind of compile command among the lessons, with a lesson of that kind.
    const kinds = new Map();
    for (const [other, commands] of lessons) {
      const kind = shape(other, commands.compile);
      kinds.set(kind, [...(kinds.get(kind) || []), other]);
    }
    for (const [first, ...others] of kinds.values()) {
      const prefix = await findCompiler(first, await readFile(join(root, 'demos', first, 'main.cpp'), 'utf8'));
      if (!prefix) continue;
      for (const other of [first, ...others]) {
        const commands = lessons.get(other);
        commands.direct = [...prefix, ...commands.compile.slice(1)];
      }
    }
    return true;
  })();
  return compiler;
}

export const newId = () => randomBytes(12).toString('hex');
