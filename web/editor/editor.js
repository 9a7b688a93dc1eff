// The page's code editor: CodeMirror with C++ colours, line numbers, the compiler's messages at their
// lines and the marked line of a debug check. Bundled into site/editor.js; the page calls
// window.spielkursEditor.create(parent, { text, onRun }).
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { cpp } from '@codemirror/lang-cpp';
import { bracketMatching, defaultHighlightStyle, indentOnInput, syntaxHighlighting } from '@codemirror/language';
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { highlightSelectionMatches, searchKeymap } from '@codemirror/search';
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import {
  Decoration, EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers,
} from '@codemirror/view';

// The line a debug check stopped at: { line, message } or null.
const markCheck = StateEffect.define();
const checkField = StateField.define({
  create: () => null,
  update(value, tr) {
    for (const e of tr.effects) if (e.is(markCheck)) value = e.value;
    // An edit moves the mark with its line; a line removed takes it away.
    if (value && tr.docChanged) {
      const at = tr.startState.doc.line(Math.min(value.line, tr.startState.doc.lines)).from;
      const moved = tr.changes.mapPos(at, 1, 1);
      value = moved === null ? null : { ...value, line: tr.state.doc.lineAt(moved).number };
    }
    return value;
  },
});

// The check's line as a line decoration (computed from the field, so it follows the document).
const checkDecorations = EditorView.decorations.compute([checkField], (state) => {
  const value = state.field(checkField);
  if (!value || value.line < 1 || value.line > state.doc.lines) return Decoration.none;
  const line = state.doc.line(value.line);
  return Decoration.set([Decoration.line({
    attributes: { class: 'marked', 'data-check': value.message, 'data-line': String(value.line) },
  }).range(line.from)]);
});

export function create(parent, { text, onRun, label = 'main.cpp' }) {
  const runKeys = keymap.of([{ key: 'Mod-Enter', run: () => { onRun?.(); return true; } }]);
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), indentOnInput(),
        bracketMatching(), highlightActiveLine(), highlightSelectionMatches(),
        syntaxHighlighting(defaultHighlightStyle, { fallback: true }), cpp(), lintGutter(),
        // Tab indents; Escape then Tab leaves the editor (CodeMirror's own way out for the keyboard).
        keymap.of([indentWithTab, ...defaultKeymap, ...historyKeymap, ...searchKeymap]), runKeys,
        checkField, checkDecorations,
        // The text says it takes the focus (tabindex), so that its scrolled pane is seen to hold
        // something the keyboard reaches.
        EditorView.contentAttributes.of({ 'aria-label': `${label}, editable`, tabindex: '0' }),
      ],
    }),
  });
  return {
    view,
    text: () => view.state.doc.toString(),
    // Replaces the whole text (Reset), keeping the undo history.
    setText(next) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: next } });
    },
    // The compiler's messages in the learner's file: [{ line, column, severity, message }].
    showMessages(items) {
      const doc = view.state.doc;
      const diagnostics = [];
      for (const item of items) {
        if (!item.line || item.file) continue;
        const line = doc.line(Math.max(1, Math.min(item.line, doc.lines)));
        const from = Math.min(line.from + Math.max(0, (item.column || 1) - 1), line.to);
        diagnostics.push({ from, to: Math.max(from, line.to), severity: item.severity === 'note' ? 'info' : item.severity,
          message: item.message });
      }
      view.dispatch(setDiagnostics(view.state, diagnostics));
    },
    markCheck(check) {
      view.dispatch({ effects: markCheck.of(check ? { line: check.line, message: check.message } : null) });
      if (check && check.line >= 1 && check.line <= view.state.doc.lines) {
        view.dispatch({ effects: EditorView.scrollIntoView(view.state.doc.line(check.line).from, { y: 'center' }) });
      }
    },
    goTo(line) {
      const at = view.state.doc.line(Math.max(1, Math.min(line, view.state.doc.lines))).from;
      view.dispatch({ selection: { anchor: at }, effects: EditorView.scrollIntoView(at, { y: 'center' }) });
      view.focus();
    },
    focus: () => view.focus(),
  };
}

window.spielkursEditor = { create };
