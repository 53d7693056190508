/*
 * Builds the JavaScript text that switches the reading of a page's accessibility tree on and off.
 * Both scripts meet in one object on the world's global, which outlives a stop, so a node keeps
 * its id when reading starts again. There, start hooks a mutation observer and window listeners
 * and sends the tree once; later changes go through schedule, which folds a burst into one send on
 * a zero timeout. Each send walks the body, compares the result with the parent map kept from the
 * tree before, and posts removals first, then the tree, then a change of focus.
 */
#include "platform/framework/engine/accessibility_tree_script.h"

namespace cef_engine {
namespace {

// Roles by the framework's names. An element's role attribute wins over its
// tag; an ARIA role with no name of ours is passed on as it stands.
constexpr const char kReader[] = R"JS(
(() => {
  const ariaRoles = {
    alert: 'alert', alertdialog: 'alertDialog', application: 'application', article: 'article',
    banner: 'banner', button: 'button', checkbox: 'checkBox', columnheader: 'column',
    combobox: 'comboBox', complementary: 'complementary', contentinfo: 'contentInfo',
    definition: 'definition', dialog: 'dialog', directory: 'directory', document: 'document',
    figure: 'figure', form: 'form', grid: 'grid', group: 'group', img: 'image', link: 'link',
    list: 'list', listbox: 'listBox', listitem: 'listItem', log: 'log', main: 'main',
    marquee: 'marquee', math: 'math', menu: 'menu', menubar: 'menuBar', menuitem: 'menuItem',
    menuitemcheckbox: 'menuItemCheckBox', menuitemradio: 'menuItemRadio', meter: 'meter',
    navigation: 'navigation', none: 'presentational', note: 'note', option: 'listBoxOption',
    presentation: 'presentational', progressbar: 'progressIndicator', radio: 'radioButton',
    radiogroup: 'radioGroup', region: 'region', row: 'row', scrollbar: 'scrollBar',
    search: 'search', searchbox: 'searchBox', separator: 'splitter', slider: 'slider',
    spinbutton: 'spinButton', status: 'status', switch: 'switch', tab: 'tab', table: 'table',
    tablist: 'tabList', tabpanel: 'tabPanel', textbox: 'textField', timer: 'timer',
    toolbar: 'toolbar', tooltip: 'tooltip', tree: 'tree', treegrid: 'treeGrid', treeitem: 'treeItem',
  };
  const tagRoles = {
    ABBR: 'abbr', ARTICLE: 'article', ASIDE: 'complementary', AUDIO: 'audio', BLOCKQUOTE: 'blockquote',
    BUTTON: 'button', CANVAS: 'canvas', CAPTION: 'caption', DD: 'descriptionListDetail',
    DETAILS: 'details', DIALOG: 'dialog', DIV: 'genericContainer', DL: 'descriptionList',
    DT: 'descriptionListTerm', EMBED: 'embeddedObject', FIGCAPTION: 'figcaption', FIGURE: 'figure',
    FOOTER: 'footer', FORM: 'form', H1: 'heading', H2: 'heading', H3: 'heading', H4: 'heading',
    H5: 'heading', H6: 'heading', HEADER: 'banner', IFRAME: 'iframe', IMG: 'image',
    LABEL: 'labelText', LEGEND: 'legend', LI: 'listItem', MAIN: 'main', MARK: 'mark', MATH: 'math',
    METER: 'meter', NAV: 'navigation', OL: 'list', OPTION: 'listBoxOption', P: 'paragraph',
    PRE: 'pre', PROGRESS: 'progressIndicator', SECTION: 'region', SPAN: 'genericContainer',
    SVG: 'svgRoot', TABLE: 'table', TEXTAREA: 'textField', TIME: 'time', TR: 'row', UL: 'list',
    VIDEO: 'video',
  };
  const inputRoles = {
    button: 'button', checkbox: 'checkBox', color: 'colorWell', image: 'button', radio: 'radioButton',
    range: 'slider', reset: 'button', search: 'searchBox', submit: 'button',
  };
  const skipped = new Set(['SCRIPT', 'STYLE', 'HEAD', 'TEMPLATE', 'NOSCRIPT', 'META', 'LINK', 'TITLE']);

  const roleOf = (element) => {
    const explicit = (element.getAttribute('role') || '').trim().split(/\s+/)[0];
    if (explicit)
      return ariaRoles[explicit] || explicit;
    const tag = element.tagName.toUpperCase();
    if (tag === 'A')
      return element.hasAttribute('href') ? 'link' : 'genericContainer';
    if (tag === 'INPUT')
      return inputRoles[(element.type || '').toLowerCase()] || 'textField';
    if (tag === 'SELECT')
      return element.multiple || element.size > 1 ? 'listBox' : 'popUpButton';
    return tagRoles[tag] || 'genericContainer';
  };
  const squeeze = (text) => (text || '').replace(/\s+/g, ' ').trim();
  const textOfIds = (ids) => squeeze(ids.split(/\s+/).map((id) => {
    const target = id && document.getElementById(id);
    return target ? target.textContent : '';
  }).join(' '));
  const namedByContent = new Set(['button', 'link', 'heading', 'listItem', 'listBoxOption', 'menuItem',
                                  'tab', 'checkBox', 'radioButton', 'labelText', 'treeItem', 'switch']);
  const nameOf = (element, role) => {
    const label = element.getAttribute('aria-label');
    if (label && label.trim())
      return squeeze(label);
    const labelledBy = element.getAttribute('aria-labelledby');
    if (labelledBy && textOfIds(labelledBy))
      return textOfIds(labelledBy);
    if (element.tagName === 'IMG' || (element.tagName === 'INPUT' && element.type === 'image'))
      return squeeze(element.getAttribute('alt'));
    if (element.labels && element.labels.length)
      return squeeze(Array.from(element.labels, (l) => l.textContent).join(' '));
    if (element.tagName === 'INPUT' && ['button', 'submit', 'reset'].includes(element.type))
      return squeeze(element.value);
    if (namedByContent.has(role))
      return squeeze(element.textContent);
    return squeeze(element.getAttribute('title') || element.getAttribute('placeholder'));
  };
  const valueOf = (element) => {
    if (element.tagName === 'SELECT')
      return element.selectedIndex >= 0 ? squeeze(element.options[element.selectedIndex].text) : '';
    if (element.tagName === 'TEXTAREA')
      return element.value;
    if (element.tagName === 'INPUT') {
      if (element.type === 'checkbox' || element.type === 'radio')
        return element.checked ? 'true' : 'false';
      return element.type === 'password' ? '' : element.value;
    }
    return element.getAttribute('aria-valuetext') || element.getAttribute('aria-valuenow') || '';
  };
  const descriptionOf = (element, name) => {
    const describedBy = element.getAttribute('aria-describedby');
    if (describedBy)
      return textOfIds(describedBy);
    const title = squeeze(element.getAttribute('title'));
    return title === name ? '' : title;
  };
  const box = (rect) => ({x: rect.x, y: rect.y, width: rect.width, height: rect.height});
  const hidden = (element) => element.getAttribute('aria-hidden') === 'true' ||
      (element.checkVisibility ? !element.checkVisibility() : getComputedStyle(element).display === 'none');

  const reader = {
    ids: new WeakMap(),
    nextId: 1,
    sent: new Map(),  // id -> the id of its parent, in the tree sent last
    focusSent: -1,
    fresh: true,
    pending: false,
    observer: null,
    idOf(node) {
      let id = this.ids.get(node);
      if (!id) {
        id = this.nextId++;
        this.ids.set(node, id);
      }
      return id;
    },
    walk(node, parentId, nodes, parents) {
      const id = this.idOf(node);
      const entry = {id};
      if (node.nodeType === Node.TEXT_NODE) {
        const range = document.createRange();
        range.selectNodeContents(node);
        entry.role = 'staticText';
        entry.location = box(range.getBoundingClientRect());
        entry.attributes = {name: squeeze(node.data), value: '', description: ''};
        entry.child_ids = [];
      } else {
        const role = roleOf(node);
        const name = nameOf(node, role);
        entry.role = role;
        entry.location = box(node.getBoundingClientRect());
        entry.attributes = {name, value: valueOf(node), description: descriptionOf(node, name)};
        entry.child_ids = [];
        // A field's text is its value.
        if (!['INPUT', 'TEXTAREA', 'SELECT'].includes(node.tagName))
          this.children(node, id, entry.child_ids, nodes, parents);
      }
      parents.set(id, parentId);
      nodes.push(entry);
      return id;
    },
    children(element, id, childIds, nodes, parents) {
      for (const child of element.childNodes) {
        if (child.nodeType === Node.TEXT_NODE) {
          if (child.data.trim())
            childIds.push(this.walk(child, id, nodes, parents));
        } else if (child.nodeType === Node.ELEMENT_NODE && !skipped.has(child.tagName.toUpperCase()) &&
                   !hidden(child)) {
          childIds.push(this.walk(child, id, nodes, parents));
        }
      }
    },
    send() {
      this.pending = false;
      const rootId = this.idOf(document);
      const nodes = [];
      const parents = new Map();
      const root = {
        id: rootId, role: 'rootWebArea', child_ids: [],
        location: {x: 0, y: 0, width: innerWidth, height: innerHeight},
        attributes: {name: document.title || '', value: document.URL, description: ''},
      };
      if (document.body)
        this.children(document.body, rootId, root.child_ids, nodes, parents);
      parents.set(rootId, 0);
      nodes.unshift(root);
      const active = document.activeElement;
      const focusId = active && active !== document.body && this.ids.has(active) && parents.has(this.ids.get(active))
          ? this.ids.get(active) : rootId;
      const events = [];
      // Subtrees that went, each named once, by their top.
      for (const [id, parentId] of this.sent) {
        if (!parents.has(id) && (parents.has(parentId) || !this.sent.has(parentId)))
          events.push({event_type: 'layoutComplete', update: {node_id_to_clear: id}});
      }
      const update = {root_id: rootId, has_tree_data: true, tree_data: {focus_id: focusId}, nodes};
      if (this.fresh)
        update.node_id_to_clear = rootId;
      events.push({event_type: 'layoutComplete', update});
      if (focusId !== this.focusSent)
        events.push({event_type: 'focus', id: focusId, update: {nodes: []}});
      this.fresh = false;
      this.sent = parents;
      this.focusSent = focusId;
      window.webkit.messageHandlers[this.handler].postMessage(JSON.stringify(events));
    },
    schedule() {
      if (this.pending || !this.observer)
        return;
      this.pending = true;
      setTimeout(() => { if (this.observer) this.send(); }, 0);
    },
    start(handler) {
      this.handler = handler;
      if (this.observer)
        return;
      this.fresh = true;
      this.listener = () => this.schedule();
      this.observer = new MutationObserver(this.listener);
      this.observer.observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
      for (const type of ['focusin', 'focusout', 'input', 'change', 'scroll', 'resize'])
        window.addEventListener(type, this.listener, true);
      this.send();
    },
    stop() {
      if (!this.observer)
        return;
      this.observer.disconnect();
      this.observer = null;
      for (const type of ['focusin', 'focusout', 'input', 'change', 'scroll', 'resize'])
        window.removeEventListener(type, this.listener, true);
    },
  };
  return reader;
})()
)JS";

// A JavaScript string literal of `text`, which holds no quote or backslash
// of its own (handler names are made by the engine).
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

// The message handler must be registered under this name before the script runs, because start
// ends in send, which posts to it at once. Run again while reading is on, the script only gives
// the reader the new handler name and returns, so no second observer appears. Run after a stop, it
// sets fresh, and the next update names the root in node_id_to_clear, asking for the whole old
// tree to go before the new nodes are taken. The name is put between single quotes unescaped, so
// it must hold no quote, backslash or line break.
std::string AccessibilityTreeStartScript(const std::string& handler_name) {
  // The guard keeps an existing reader: a new one would count ids from 1 again, and the old one's
  // observer could no longer be stopped. The lasting ids are what make removals work. Say the last
  // tree had root 1, a div 2 under it and a text 3 under the div, and the div goes. Id 2 is
  // missing while its parent 1 is still there, so it is cleared by name; id 3 is missing too, but
  // its parent 2 went with it, so it gets no event. A node that moved keeps its id and is not
  // cleared.
  return std::string("if (!globalThis.tilloraAccessibilityTree) globalThis.tilloraAccessibilityTree = ") + kReader +
         ";\nglobalThis.tilloraAccessibilityTree.start(" + Quoted(handler_name) + ");\n";
}

// Stopping takes the window listeners off with the same function object and capture flag that
// start used, as removeEventListener needs both to match. The ids, the last parent map and the
// last focus stay in the reader for a later start. A send already waiting on its timeout finds no
// observer and posts nothing; pending then stays true, and it is the send inside the next start
// that resets it. A change to schedule or start must keep that, or later page changes would never
// be sent.
std::string AccessibilityTreeStopScript() {
  // The test lets this run in a world where the start script never ran, and stop itself returns
  // early when no observer is set, so stopping twice does nothing more. The script must run in the
  // same script world as the start script, since each world has its own global object and would
  // not see the other's reader. The property name is spelled out in both functions and has to stay
  // the same in both.
  return "if (globalThis.tilloraAccessibilityTree) globalThis.tilloraAccessibilityTree.stop();\n";
}

}  // namespace cef_engine
