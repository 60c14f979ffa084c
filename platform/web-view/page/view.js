// The page side of the web-view layer, injected at document start. It applies the patch
// operations that C++ sends (DOM calls only, never markup) and reports events back by node id.
// It decides nothing: bubbling, stops and handlers are C++'s, over the tree it last rendered.
// Only what must happen synchronously in the page is done here: preventDefault where the tree
// declares it, and never a context menu. It also tells each windowed list which part of it is on
// screen, the one thing only the page knows (see windowed_list.hpp).
(() => {
  'use strict';
  if (window.ovikView) return;

  const nodes = new Map();
  let faults = 0;
  const mount = () => document.getElementById('main');
  const find = (id) => (id === 0 ? mount() : nodes.get(id));

  // The nodes that listen for "scroll": windowed lists.
  const windowed = new Set();

  const forget = (node) => {
    if (node.__ovikId !== undefined) nodes.delete(node.__ovikId);
    windowed.delete(node);
    for (const child of node.childNodes) forget(child);
  };

  const post = (message) => window.webkit.messageHandlers.ui.postMessage(JSON.stringify(message));

  // Inserts before the sibling `before`, or at the end (0); false when either is missing.
  const place = (parentId, node, before) => {
    const parent = find(parentId);
    if (!parent || parent.nodeType !== Node.ELEMENT_NODE) return false;
    const next = before === 0 ? null : nodes.get(before);
    if (before !== 0 && (!next || next.parentNode !== parent)) return false;
    parent.insertBefore(node, next);
    return true;
  };

  // "click dragover!p drop!ps": the events a node listens to, with preventDefault and stop.
  const parseSpec = (spec) => {
    const on = Object.create(null);
    for (const word of spec.split(' ')) {
      if (!word) continue;
      const [type, flags = ''] = word.split('!');
      on[type] = { prevent: flags.includes('p'), stop: flags.includes('s') };
    }
    return on;
  };

  const setProperty = (node, name, value) => {
    node.__ovikProps = node.__ovikProps || Object.create(null);
    if (value === null) {
      delete node.__ovikProps[name];
      if (name === 'checked') node.checked = false; else node.value = '';
      return;
    }
    node.__ovikProps[name] = true;
    // Assigning the same value again would move the caret: only a different value is written.
    if (name === 'checked') {
      const on = value === 'true';
      if (node.checked !== on) node.checked = on;
    } else if (node.value !== value) {
      node.value = value;
    }
  };

  // Nodes created under a parent that is in the document are gathered, detached, in a fragment
  // that goes in with one insertion: a first render of a long list then touches the live
  // document once per run of new siblings, not once per node. The diff creates siblings from the
  // last to the first, each before the one created just before it, and a node's own subtree right
  // after it, into the detached node. `run` is that fragment while it is being filled.
  let run = null;  // { parent, before, fragment, firstId }

  // The element that the batch being applied gives "autofocus". The page would focus one only at
  // load, so one that a batch brings (a rename field that opens) is focused here once it is in.
  // The attribute itself is set only then: an element inserted with it would also become the
  // page's own autofocus candidate, focused at a later frame even after the user chose another
  // field.
  let autofocused = null;

  const flush = () => {
    if (run === null) return true;
    const { parent, before, fragment } = run;
    run = null;
    parent.insertBefore(fragment, before);
    return true;
  };

  const create = (o) => {
    const [, id, parentId, beforeId, tag, text] = o;
    if (nodes.has(id)) return false;
    const parent = find(parentId);
    if (!parent || parent.nodeType !== Node.ELEMENT_NODE) return false;
    const node = tag === '' ? document.createTextNode(text) : document.createElement(tag);
    node.__ovikId = id;
    if (!parent.isConnected) {
      // Inside a run still being built (every other node of ours is in the document).
      if (!place(parentId, node, beforeId)) return false;
    } else if (run !== null && run.parent === parent && beforeId === run.firstId) {
      run.fragment.insertBefore(node, run.fragment.firstChild);
      run.firstId = id;
    } else {
      flush();
      const before = beforeId === 0 ? null : nodes.get(beforeId);
      if (beforeId !== 0 && (!before || before.parentNode !== parent)) return false;
      run = { parent, before, fragment: document.createDocumentFragment(), firstId: id };
      run.fragment.appendChild(node);
    }
    nodes.set(id, node);
    return true;
  };

  const focusArrived = () => {
    if (autofocused === null) return;
    const { node, value } = autofocused;
    autofocused = null;
    node.setAttribute('autofocus', value);
    if (node.isConnected) node.focus();
  };

  // An operation is an array [kind, id, ...], as page_protocol.cpp writes it; each kind names the
  // rest where it unpacks them.
  const applyOne = (o) => {
    const [kind, id] = o;
    if (kind === 'c') return create(o);
    // A move or a removal may name the run's nodes or its place, and a property may need the
    // options of a select still in it (see above): those see the run in the document.
    if (kind === 'm' || kind === 'r' || kind === 'p') flush();
    const node = nodes.get(id);
    if (!node) return false;
    switch (kind) {
      case 'r': forget(node); node.remove(); return true;
      case 'm': {
        const [, , parentId, beforeId] = o;
        return place(parentId, node, beforeId);
      }
      case 'a': {
        const [, , name, value] = o;
        if (name === 'autofocus') autofocused = { node, value };
        else node.setAttribute(name, value);
        return true;
      }
      case 'x': {
        const [, , name] = o;
        node.removeAttribute(name);
        return true;
      }
      case 't': {
        const [, , text] = o;
        node.data = text;
        return true;
      }
      case 'p': {
        const [, , name, value] = o;
        setProperty(node, name, value);
        return true;
      }
      case 'l': {
        const [, , spec] = o;
        node.__ovikSpec = spec;
        node.__ovikOn = parseSpec(spec);
        if (node.__ovikOn.scroll) windowed.add(node); else windowed.delete(node);
        return true;
      }
      default: return false;
    }
  };

  // Applies one batch; an operation that fails is counted and skipped, the rest still apply.
  const apply = (json) => {
    for (const o of JSON.parse(json)) {
      let done = false;
      try { done = applyOne(o); } catch (e) { done = false; }
      if (!done) faults += 1;
    }
    try { flush(); } catch (e) { faults += 1; }
    try { focusArrived(); } catch (e) { faults += 1; }
    scheduleCheck();
    return faults;
  };

  // Each windowed list is told, at the next frame after a batch, a scroll or a resize, which part
  // of it its scrolling ancestor shows, when that changed: as {top, height} in whole pixels from
  // its own top, clamped to its box (height 0 when none of it shows). A list wholly in view or
  // wholly out of it stays quiet while the user scrolls elsewhere.
  let checking = false;
  const scrollerOf = (node) => {
    if (node.__ovikScroller && node.__ovikScroller.contains(node)) return node.__ovikScroller;
    node.__ovikScroller = null;
    for (let at = node.parentElement; at; at = at.parentElement) {
      const overflow = getComputedStyle(at).overflowY;
      if (overflow === 'auto' || overflow === 'scroll') {
        node.__ovikScroller = at;
        break;
      }
    }
    return node.__ovikScroller;
  };
  const visiblePart = (node) => {
    const box = node.getBoundingClientRect();
    let top = 0;
    let bottom = window.innerHeight;
    const scroller = scrollerOf(node);
    if (scroller) {
      top = scroller.getBoundingClientRect().top + scroller.clientTop;
      bottom = top + scroller.clientHeight;
    }
    const within = (y) => Math.min(Math.max(y - box.top, 0), box.height);
    const from = Math.floor(within(top));
    return [from, Math.max(0, Math.ceil(within(bottom)) - from)];
  };
  const check = () => {
    checking = false;
    for (const node of windowed) {
      if (!node.isConnected) continue;
      const [top, height] = visiblePart(node);
      const last = node.__ovikVisible;
      if (last && last[0] === top && last[1] === height) continue;
      node.__ovikVisible = [top, height];
      post({ id: node.__ovikId, type: 'scroll', top, height });
    }
  };
  const scheduleCheck = () => {
    if (checking || windowed.size === 0) return;
    checking = true;
    requestAnimationFrame(check);
  };
  window.addEventListener('scroll', scheduleCheck, { capture: true, passive: true });
  window.addEventListener('resize', scheduleCheck);

  const report = (event) => {
    const type = event.type;
    if (type === 'contextmenu') event.preventDefault();
    let target = event.target;
    while (target && target.__ovikId === undefined) target = target.parentNode;
    if (!target) return;
    let listened = false;
    for (let node = target; node && node.__ovikId !== undefined; node = node.parentNode) {
      const on = node.__ovikOn && node.__ovikOn[type];
      if (!on) continue;
      listened = true;
      if (on.prevent) event.preventDefault();
      if (on.stop) break;
    }
    if (!listened) return;
    const message = { id: target.__ovikId, type };
    if (type === 'input' || type === 'change') {
      const field = event.target;
      message.value = field.type === 'checkbox' || field.type === 'radio'
        ? String(field.checked) : String(field.value === undefined ? '' : field.value);
    }
    if (type === 'keydown') message.key = event.key;
    post(message);
  };
  // Every event type of the C++ side but "scroll", which the page reports itself (above); the
  // list is checked against the C++ one (page_events_test).
  const reportedEvents = ['click', 'input', 'change', 'keydown', 'dragenter', 'dragleave', 'dragover', 'drop',
                          'contextmenu'];
  for (const type of reportedEvents) window.addEventListener(type, report, true);

  // The canonical text of the document, as the headless document writes it (tests compare them).
  const escape = (s) => s.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));
  const serialize = (node) => {
    if (node.nodeType === Node.TEXT_NODE) return '"' + escape(node.data) + '"';
    const attributes = [...node.attributes].map((a) => [a.name, a.value])
      .sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
    let out = '<' + node.localName;
    for (const [name, value] of attributes) out += ' ' + name + '="' + escape(value) + '"';
    const props = node.__ovikProps || {};
    if (props.value) out += ' .value="' + escape(node.value) + '"';
    if (props.checked) out += ' .checked="' + String(node.checked) + '"';
    if (node.__ovikSpec) out += ' @on="' + escape(node.__ovikSpec) + '"';
    out += '>';
    for (const child of node.childNodes) out += serialize(child);
    return out + '</' + node.localName + '>';
  };

  window.ovikView = Object.freeze({
    apply,
    serialize: () => [...mount().childNodes].map(serialize).join(''),
    element: (id) => find(id),
    faults: () => faults,
  });
})();
