// ZORV Lite in the browser: sends control events to the server (through htmx, which also swaps
// in the controls the server re-rendered), runs what the server asks for (dialogs, scripts,
// downloads, redirects, masks) and applies what a running handler pushes over the event stream.
(function () {
  'use strict';

  var zorv = (window.zorv = {});
  var lastActionSeq = 0;
  var lastSent = new Map();     // control id -> value last reported, so a change is sent once
  var typing = new Map();       // control id -> debounce timer
  var timers = new Map();       // timer control id -> {iv, h}
  var dialogs = [];             // dialogs waiting behind the open one
  var dialogOpen = false;
  var busy = 0;
  var buttonMask = false;
  var swapping = 0;             // > 0 while re-rendered controls replace the old ones
  var focusBeforeSwap = null;

  // An element of the page for a script the server sent. Layout is the stylesheet's job, so a
  // program's request to lay a container out again has nothing left to do.
  function noLayout() {}
  function ignore() {}
  zorv.el = function (id) {
    var e = document.getElementById(id);
    if (e && !e.updateLayout) e.updateLayout = noLayout;
    return e;
  };

  function page() { return document.getElementById('zpage'); }

  // Controls with a load mask in the form of an event that takes longer than a moment are
  // covered until the answer arrives.
  var loadTimer = null;
  function startLoadMask(target) {
    var el = target && document.getElementById(target);
    var form = el && el.closest('.z-form');
    if (!form || !form.querySelector('[data-loadmask]')) return;
    clearTimeout(loadTimer);
    loadTimer = setTimeout(function () {
      form.querySelectorAll('[data-loadmask]').forEach(function (m) { m.classList.add('z-loading'); });
    }, 300);
  }
  function endLoadMask() {
    clearTimeout(loadTimer);
    loadTimer = null;
    document.querySelectorAll('.z-loading').forEach(function (m) { m.classList.remove('z-loading'); });
  }

  // An event posts what the server needs: the inputs of the form the event belongs to, and the
  // inputs changed since the server last heard of them. Every event is numbered, so one that the
  // browser had to send again is not run twice.
  var seq = 0;
  var version = 0;
  var changed = new Map();      // input name -> version of its last change not yet delivered
  var inFlight = new Map();     // event number -> {name: {v: version, value}} it delivers
  var retries = new Map();      // event number -> resends so far

  function addInput(i, values) {
    if (!i.name || i.disabled || i.type === 'file' || i.closest('fieldset[disabled]')) return;
    if ((i.type === 'checkbox' || i.type === 'radio') && !i.checked) return;
    var list = i.multiple ? Array.from(i.selectedOptions).map(function (o) { return o.value; }) : [i.value];
    if (!(i.name in values)) values[i.name] = [];
    list.forEach(function (v) { values[i.name].push(v); });
  }

  function postedValues(target) {
    var values = {};
    var form = target && target.closest ? target.closest('.z-form') : null;
    if (form) form.querySelectorAll('input,select,textarea').forEach(function (i) { addInput(i, values); });
    var p = page();
    changed.forEach(function (v, name) {
      if (name in values || !p) return;
      p.querySelectorAll('[name="' + CSS.escape(name) + '"]').forEach(function (i) { addInput(i, values); });
      if (!(name in values)) changed.delete(name);   // its control is gone
    });
    return values;
  }

  function post(values) {
    var delivers = {};
    changed.forEach(function (v, name) {
      if (name in values) delivers[name] = { v: v, value: values[name].length === 1 ? values[name][0] : null };
    });
    inFlight.set(String(values._seq), delivers);
    var request = htmx.ajax('POST', '/event', { source: document.body, values: values, swap: 'none' });
    request.catch(ignore);   // a failed send is handled by the sendError listener below
    return request;
  }

  function send(target, type, extra) {
    startLoadMask(target);
    var values = postedValues(document.getElementById(target));
    values._c = target;
    values._e = type;
    if (extra) for (var k in extra) values[k] = extra[k];
    values._seq = ++seq;
    return post(values);
  }
  zorv.send = send;

  // Text typed into a box after its event left the browser is newer than the control the server
  // rendered again from what it knew: a box rendered again with the value it had, or with the
  // value that event carried, keeps the typed text, which is still to be sent. Without this,
  // typing right after a click loses what the answer overtakes. A box the server gave another
  // value (another record, a cleared field) shows the server's.
  var carried = new Set();      // control ids whose typed text survived a re-render
  var answering = null;         // what the event being answered delivered; null for a push
  var textInputs = 'input[name]:not([type=checkbox]):not([type=radio]):not([type=file]),textarea[name]';
  function inputsOf(el) {
    if (!el.querySelectorAll) return [];
    var list = Array.from(el.querySelectorAll(textInputs));
    if (el.matches && el.matches(textInputs)) list.unshift(el);
    return list;
  }
  function keepTyped(old, fresh, delivers) {
    inputsOf(old).forEach(function (i) {
      var v = changed.get(i.name);
      var d = delivers && delivers[i.name];
      if (v === undefined || (d && v <= d.v)) return;
      var n = inputsOf(fresh).filter(function (x) { return x.name === i.name; })[0];
      if (!n || n.tagName !== i.tagName || n.disabled || n.readOnly) return;
      if (n.defaultValue !== i.defaultValue && !(d && n.defaultValue === d.value)) return;
      n.value = i.value;
      var c = n.closest('.z-c');
      if (c && c.id) carried.add(c.id);
    });
  }
  document.addEventListener('htmx:oobBeforeSwap', function (e) {
    if (e.detail.target && e.detail.fragment) keepTyped(e.detail.target, e.detail.fragment, answering);
  });

  function markChanged(t) {
    if (t && t.name && t.closest && t.closest('#zpage')) changed.set(t.name, ++version);
  }

  function delivered(values, ok) {
    var key = String(values.get('_seq'));
    var delivers = inFlight.get(key);
    inFlight.delete(key);
    if (!ok || !delivers) return;
    retries.delete(key);
    // A value typed again while the event was on its way is still to be sent.
    for (var name in delivers) if (changed.get(name) === delivers[name].v) changed.delete(name);
  }

  // A script of the program sends a named event with parameters to a control.
  // Loads a browser library the server serves (once per page); resolves when it has loaded.
  var loaded = new Map();
  zorv.loadScript = function (src) {
    if (!loaded.has(src)) {
      loaded.set(src, new Promise(function (resolve, reject) {
        var s = document.createElement('script');
        s.src = src;
        s.onload = function () { resolve(); };
        s.onerror = function () { loaded.delete(src); reject(new Error('could not load ' + src)); };
        document.head.appendChild(s);
      }));
    }
    return loaded.get(src);
  };

  zorv.ajaxRequest = function (el, name, params) {
    var id = typeof el === 'string' ? el : el && el.id;
    return send(id, 'ajax', { _name: name, _args: JSON.stringify(params || {}) });
  };

  function wants(el, type) {
    var ev = el && el.getAttribute('data-ev');
    return !!ev && (' ' + ev + ' ').indexOf(' ' + type + ' ') >= 0;
  }

  // The control an element belongs to; none inside a disabled (inert) container.
  function controlOf(node) {
    var el = node && node.closest ? node.closest('.z-c') : null;
    return el && el.closest('[inert]') ? null : el;
  }

  function cellInfo(t) {
    var o = {};
    var td = t.closest('[data-col]');
    var tr = t.closest('[data-row]');
    if (td) o._col = td.getAttribute('data-col');
    if (tr) o._row = tr.getAttribute('data-row');
    return o;
  }

  function valueOf(el) {
    var parts = [];
    el.querySelectorAll('input,select,textarea').forEach(function (i) {
      if (i.type === 'checkbox' || i.type === 'radio') parts.push(i.checked ? '1' : '0');
      else if (i.multiple) parts.push(Array.from(i.selectedOptions).map(function (o) { return o.value; }).join(','));
      else parts.push(i.value);
    });
    return parts.join('\u0001');
  }

  // What the server last rendered counts as already known to it.
  function snapshot() {
    document.querySelectorAll('[data-ev~="change"]').forEach(function (el) {
      if (!carried.has(el.id)) lastSent.set(el.id, valueOf(el));
    });
    carried.clear();
  }

  function sendChange(el) {
    var v = valueOf(el);
    if (lastSent.get(el.id) === v) return;
    lastSent.set(el.id, v);
    send(el.id, 'change');
  }

  // ------------------------------------------------------------ masks and dialogs
  function showMask(text) {
    var m = document.getElementById('zmask');
    if (!m) {
      m = document.createElement('div');
      m.id = 'zmask';
      m.className = 'z-screenmask';
      m.innerHTML = '<div class="z-screenmask-box"><span class="z-spinner"></span><span class="z-screenmask-text"></span></div>';
      document.body.appendChild(m);
    }
    m.querySelector('.z-screenmask-text').textContent = text || '';
    m.hidden = false;
  }
  function hideMask() {
    var m = document.getElementById('zmask');
    if (m) m.hidden = true;
  }
  zorv.showMask = showMask;
  zorv.hideMask = hideMask;

  function openDialog(a) {
    if (dialogOpen) { dialogs.push(a); return; }
    dialogOpen = true;
    var wrap = document.createElement('div');
    wrap.className = 'z-dialog';
    var box = document.createElement('div');
    box.className = 'z-dialog-box';
    box.setAttribute('role', 'dialog');
    if (a.caption) {
      var cap = document.createElement('div');
      cap.className = 'z-dialog-title';
      cap.textContent = a.caption;
      box.appendChild(cap);
    }
    var text = document.createElement('div');
    text.className = 'z-dialog-text';
    text.textContent = a.text || '';
    box.appendChild(text);
    var input = null;
    if (a.t === 'prompt') {
      input = document.createElement('input');
      input.className = 'z-dialog-input';
      input.value = a.value || '';
      box.appendChild(input);
    }
    var buttons = document.createElement('div');
    buttons.className = 'z-dialog-buttons';
    box.appendChild(buttons);
    function close(answer) {
      wrap.remove();
      dialogOpen = false;
      if (a.t === 'confirm' || a.t === 'prompt' || a.id > 0)
        send('dlg', 'answer', { _dlg: a.id, _answer: answer, _value: input ? input.value : '' });
      if (dialogs.length) openDialog(dialogs.shift());
    }
    function button(label, answer) {
      var b = document.createElement('button');
      b.type = 'button';
      b.className = 'z-btn';
      b.textContent = label;
      b.setAttribute('data-answer', answer);
      b.addEventListener('click', function () { close(answer); });
      buttons.appendChild(b);
      return b;
    }
    var first;
    if (a.t === 'confirm') { first = button('Yes', 'yes'); button('No', 'no'); }
    else if (a.t === 'prompt' && a.buttons === 'yesnocancel') { first = button('Yes', 'yes'); button('No', 'no'); button('Cancel', 'cancel'); }
    else if (a.t === 'prompt') { first = button('OK', 'ok'); button('Cancel', 'cancel'); }
    else first = button('OK', 'ok');
    wrap.appendChild(box);
    document.body.appendChild(wrap);
    (input || first).focus();
  }

  // ------------------------------------------------------------ actions of an answer
  function run(a) {
    switch (a.t) {
      case 'message': case 'confirm': case 'prompt': openDialog(a); break;
      case 'script':
        try { (new Function(a.js))(); } catch (e) { console.error('script failed', e); }
        break;
      case 'download': {
        var link = document.createElement('a');
        link.href = a.url;
        link.download = a.name || '';
        document.body.appendChild(link);
        link.click();
        link.remove();
        break;
      }
      case 'redirect': window.location.href = a.url; break;
      case 'mask': showMask(a.text); break;
      case 'unmask': hideMask(); break;
      case 'aftershow': {
        var f = document.getElementById(a.form);
        if (f && wants(f, 'aftershow')) send(a.form, 'aftershow');
        break;
      }
    }
  }

  function runActions() {
    var el = document.getElementById('zact');
    if (!el) return;
    var seq = +el.getAttribute('data-seq');
    if (!(seq > lastActionSeq)) return;
    lastActionSeq = seq;
    var list = [];
    try { list = JSON.parse(el.getAttribute('data-a') || '[]'); } catch (e) { list = []; }
    list.forEach(run);
  }

  function syncTimers() {
    var seen = new Set();
    document.querySelectorAll('.z-timer').forEach(function (el) {
      var iv = +el.getAttribute('data-timer');
      if (el.classList.contains('z-disabled') || !(iv > 0)) return;
      seen.add(el.id);
      var cur = timers.get(el.id);
      if (cur && cur.iv === iv) return;
      if (cur) clearInterval(cur.h);
      var id = el.id;
      timers.set(id, { iv: iv, h: setInterval(function () {
        // A tick is skipped while the page waits for an answer, rather than piling up.
        if (!busy && document.getElementById(id)) send(id, 'timer');
      }, iv) });
    });
    timers.forEach(function (v, k) { if (!seen.has(k)) { clearInterval(v.h); timers.delete(k); } });
  }

  // Popups open at page coordinates; their box is placed relative to the window they sit in.
  function placePopups() {
    document.querySelectorAll('.z-popup:not([hidden])').forEach(function (el) {
      var parent = el.offsetParent;
      var r = parent ? parent.getBoundingClientRect() : { left: 0, top: 0 };
      el.style.left = (+el.getAttribute('data-x') - r.left - window.scrollX) + 'px';
      el.style.top = (+el.getAttribute('data-y') - r.top - window.scrollY) + 'px';
    });
  }

  function afterUpdate() {
    placePopups();
    runActions();
    syncTimers();
    snapshot();
  }

  // ------------------------------------------------------------ browser events
  document.addEventListener('click', function (e) {
    var t = e.target;
    if (t.closest('.z-dialog')) return;
    var popup = document.querySelector('.z-popup:not([hidden])');
    if (popup && !popup.contains(t)) { popup.hidden = true; send(popup.id, 'closeup'); }
    var close = t.closest('[data-close]');
    if (close) { send(close.closest('.z-form').id, 'close'); return; }
    var tab = t.closest('[data-tab]');
    if (tab) { if (!tab.disabled) send(tab.closest('.z-pages').id, 'tab', { _tab: tab.getAttribute('data-tab') }); return; }
    var nav = t.closest('[data-nav]');
    if (nav) { if (!nav.disabled) send(controlOf(nav).id, 'nav', { _nav: nav.getAttribute('data-nav') }); return; }
    var fold = t.closest('[data-collapse]');
    if (fold) { send(controlOf(fold).id, 'collapse'); return; }
    var exp = t.closest('[data-export]');
    if (exp) { send(controlOf(exp).id, 'export'); return; }
    var pg = t.closest('[data-page]');
    if (pg) { if (!pg.disabled) send(controlOf(pg).id, 'page', { _page: pg.getAttribute('data-page') }); return; }
    if (t.classList.contains('z-tick') || t.hasAttribute('data-edit')) return;
    var el = controlOf(t);
    if (!el) return;
    var th = t.closest('th[data-col]');
    if (th && wants(el, 'title')) { send(el.id, 'title', { _col: th.getAttribute('data-col'), _shift: e.shiftKey ? 1 : 0 }); return; }
    if (t.closest('[data-gridbtn]')) { if (!t.closest('[data-gridbtn]').disabled) send(el.id, 'gridbtn', cellInfo(t)); return; }
    if (t.closest('td[data-col]') && wants(el, 'cell')) { send(el.id, 'cell', cellInfo(t)); return; }
    if (wants(el, 'click')) {
      var info = cellInfo(t);
      var go = function () {
        var mask = el.getAttribute('data-mask');
        if (mask) { buttonMask = true; showMask(mask); }
        send(el.id, 'click', info);
      };
      var script = el.getAttribute('data-script');
      if (!script) { go(); return; }
      var result;
      try { result = (new Function(script)).call(el); } catch (x) { console.warn('button script failed', x); }
      if (result && typeof result.then === 'function')
        result.then(go, function (x) { console.warn('button script failed', x); go(); });
      else go();
    }
  });

  // The page's form is never submitted: Enter in a field must not reload the page.
  document.addEventListener('submit', function (e) { e.preventDefault(); });

  document.addEventListener('dblclick', function (e) {
    var el = controlOf(e.target);
    if (!el) return;
    if (e.target.closest('td[data-col]') && wants(el, 'dblcell')) send(el.id, 'dblcell', cellInfo(e.target));
    else if (wants(el, 'dblclick')) send(el.id, 'dblclick', cellInfo(e.target));
  });

  // The browser's own context menu is not offered in the application.
  document.addEventListener('contextmenu', function (e) {
    if (e.target.closest('.z-edit, .z-memo')) return;
    e.preventDefault();
    var el = controlOf(e.target);
    if (!el) return;
    var pos = { _x: Math.round(e.pageX), _y: Math.round(e.pageY) };
    if (wants(el, 'ctx')) send(el.id, 'ctx', Object.assign(cellInfo(e.target), pos));
    else if (wants(el, 'mousedown')) send(el.id, 'mousedown', Object.assign(cellInfo(e.target), pos, { _button: 2 }));
  });

  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0) return;
    var el = controlOf(e.target);
    if (el && wants(el, 'mousedown') && !wants(el, 'ctx'))
      send(el.id, 'mousedown', Object.assign(cellInfo(e.target), { _x: Math.round(e.pageX), _y: Math.round(e.pageY), _button: 0 }));
  });

  // A check combo's summary shows the ticked items as the server would render it.
  function checkComboText(details) {
    var ticked = [];
    details.querySelectorAll('.z-ccb-list input[type=checkbox]').forEach(function (i) {
      if (i.checked) ticked.push(i.parentNode.textContent);
    });
    details.querySelector('summary').textContent =
      ticked.length ? ticked.join(details.getAttribute('data-sep')) : details.getAttribute('data-empty');
  }

  document.addEventListener('change', function (e) {
    var t = e.target;
    if (t.matches('input[type=file][data-upload]')) { upload(t); return; }
    var ccb = t.closest('details[data-sep]');
    if (ccb) checkComboText(ccb);
    markChanged(t);
    var el = controlOf(t);
    if (!el) return;
    var tr = t.closest('[data-row]');
    if (t.classList.contains('z-tick')) {
      send(el.id, 'tick', { _row: tr ? tr.getAttribute('data-row') : 'all', _on: t.checked ? 1 : 0 });
      return;
    }
    if (t.hasAttribute('data-filter')) {
      send(el.id, 'filter', { _col: t.getAttribute('data-filter'), _value: t.value });
      return;
    }
    if (t.hasAttribute('data-edit')) {
      var value = t.type === 'checkbox' ? (t.checked ? '1' : '0') : t.value;
      send(el.id, 'setcell', { _row: tr.getAttribute('data-row'), _col: t.getAttribute('data-edit'), _value: value });
      return;
    }
    if (wants(el, 'change')) {
      clearTimeout(typing.get(el.id));
      sendChange(el);
    }
  });

  document.addEventListener('input', function (e) {
    var t = e.target;
    markChanged(t);
    if (!t.matches('input:not([type=checkbox]):not([type=radio]):not([type=file]), textarea')) return;
    if (t.hasAttribute('data-edit') || t.hasAttribute('data-filter')) return;
    var el = controlOf(t);
    if (!el || !wants(el, 'change')) return;
    var id = el.id;
    clearTimeout(typing.get(id));
    // The control may have been rendered again meanwhile: the one on the page reports.
    typing.set(id, setTimeout(function () {
      var now = document.getElementById(id);
      if (now) sendChange(now);
    }, 300));
  });

  document.addEventListener('focusin', function (e) {
    if (swapping) return;
    var el = controlOf(e.target);
    if (el && wants(el, 'enter')) send(el.id, 'enter');
  });
  document.addEventListener('focusout', function (e) {
    if (swapping) return;
    var el = controlOf(e.target);
    if (el && wants(el, 'exit') && !el.contains(e.relatedTarget)) send(el.id, 'exit');
  });

  function monitoredKeys() {
    return (document.body.getAttribute('data-keys') || '').split(' ').filter(Boolean).map(Number);
  }

  document.addEventListener('keydown', function (e) {
    var k = e.keyCode;
    // Reloading would leave the session: the refresh keys do nothing here.
    if (k === 116 || ((e.ctrlKey || e.metaKey) && (e.key === 'r' || e.key === 'R'))) { e.preventDefault(); return; }
    if (k === 13 && e.target.matches('input')) e.preventDefault();
    // A control that takes this key itself gets it, with what was typed before it.
    var own = controlOf(e.target);
    if (own && wants(own, 'key') && (own.getAttribute('data-keys') || '').split(' ').indexOf(String(k)) >= 0) {
      e.preventDefault();
      if (wants(own, 'change')) { clearTimeout(typing.get(own.id)); sendChange(own); }
      send(own.id, 'key', { _key: k, _ctrl: e.ctrlKey ? 1 : 0, _shift: e.shiftKey ? 1 : 0, _alt: e.altKey ? 1 : 0 });
      return;
    }
    // Enter in a grid's filter box applies the filter at once.
    if (k === 13 && e.target.hasAttribute('data-filter')) {
      var grid = controlOf(e.target);
      if (grid) send(grid.id, 'filter', { _col: e.target.getAttribute('data-filter'), _value: e.target.value });
      return;
    }
    if (monitoredKeys().indexOf(k) < 0) return;
    e.preventDefault();
    var form = e.target.closest && e.target.closest('.z-form');
    if (!form) {
      var all = Array.from(document.querySelectorAll('#zforms > .z-form'));
      all.sort(function (a, b) { return (+a.style.zIndex) - (+b.style.zIndex); });
      form = all[all.length - 1];
    }
    if (form && wants(form, 'keydown'))
      send(form.id, 'keydown', { _key: k, _ctrl: e.ctrlKey ? 1 : 0, _shift: e.shiftKey ? 1 : 0, _alt: e.altKey ? 1 : 0 });
  });

  var resizeTimer = null;
  window.addEventListener('resize', function () {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () {
      if (document.querySelector('.z-form[data-ev~="resize"]'))
        send('page', 'resize', { _w: window.innerWidth, _h: window.innerHeight });
    }, 250);
  });

  function upload(input) {
    if (!input.files || !input.files.length) return;
    var id = input.getAttribute('data-upload');
    var extra = {};
    extra[id] = Array.from(input.files);
    document.body.setAttribute('hx-encoding', 'multipart/form-data');
    var done = function () {
      document.body.removeAttribute('hx-encoding');
      input.value = '';
    };
    send(id, 'upload', extra).then(done, done);
  }

  // ------------------------------------------------------------ answers and pushes
  // A re-rendered control replaces the old element, which would take the keyboard focus with it:
  // remember where the focus was and put it back, without reporting that as the user leaving and
  // entering the control (a handler that changes its own control on enter would loop otherwise).
  function focusState() {
    var a = document.activeElement;
    var el = controlOf(a);
    if (!el || !el.id || !a.matches('input,select,textarea')) return null;
    var st = { id: el.id, idx: Array.from(el.querySelectorAll('input,select,textarea')).indexOf(a) };
    try { st.start = a.selectionStart; st.end = a.selectionEnd; } catch (x) { /* no caret */ }
    return st;
  }
  function restoreFocus(st) {
    if (!st) return;
    var a = document.activeElement;
    if (a && a !== document.body && document.contains(a)) return;   // the focus is somewhere: leave it
    var el = document.getElementById(st.id);
    var input = el && el.querySelectorAll('input,select,textarea')[st.idx];
    if (!input || input.disabled || input.offsetParent === null) return;
    input.focus({ preventScroll: true });
    try {
      if (st.start != null) {
        var n = input.value.length;
        input.setSelectionRange(Math.min(st.start, n), Math.min(st.end, n));
      }
    } catch (x) { /* no caret */ }
  }
  function beginSwap() {
    if (!swapping++) focusBeforeSwap = focusState();
  }
  function endSwap() {
    if (swapping && !--swapping) {
      restoreFocus(focusBeforeSwap);
      focusBeforeSwap = null;
    }
  }
  document.addEventListener('htmx:beforeOnLoad', function (e) {
    var cfg = e.detail && e.detail.requestConfig;
    var values = cfg && cfg.path === '/event' && cfg.formData;
    answering = (values && inFlight.get(String(values.get('_seq')))) || {};
    beginSwap();
  });
  document.addEventListener('htmx:afterOnLoad', function () {
    answering = null;
    endSwap();
  });
  document.addEventListener('htmx:onLoadError', function () { swapping = 0; focusBeforeSwap = null; answering = null; });

  document.addEventListener('htmx:beforeRequest', function () {
    busy++;
    document.body.classList.add('z-busy');
  });
  // An answer the server refused (an event too large, an error) shows its reason instead of a
  // silent nothing; the values it carried stay to be sent with the next event.
  document.addEventListener('htmx:beforeSwap', function (e) {
    var xhr = e.detail.xhr;
    if (!xhr || xhr.status < 400) return;
    e.detail.shouldSwap = false;
    e.detail.isError = false;
    if (xhr.status === 413) openDialog({ t: 'message', text: xhr.responseText || 'The data sent is too large to be accepted.' });
    else banner(document.body.getAttribute('data-conn-error'));
  });

  document.addEventListener('htmx:afterRequest', function (e) {
    var cfg = e.detail && e.detail.requestConfig;
    if (cfg && cfg.path === '/event' && cfg.formData) {
      var xhr = e.detail.xhr;
      delivered(cfg.formData, !!xhr && xhr.status >= 200 && xhr.status < 400);
    }
    busy = Math.max(0, busy - 1);
    if (!busy) {
      endLoadMask();
      document.body.classList.remove('z-busy');
      if (buttonMask) { buttonMask = false; hideMask(); }
    }
    afterUpdate();
  });
  // An event that could not be sent goes again, with its number, so it runs once whatever
  // reached the server.
  document.addEventListener('htmx:sendError', function (e) {
    var cfg = e.detail && e.detail.requestConfig;
    var values = cfg && cfg.path === '/event' && cfg.formData;
    var key = values && String(values.get('_seq'));
    var n = key ? (retries.get(key) || 0) : 3;
    if (n >= 3) { retries.delete(key); banner(document.body.getAttribute('data-conn-error')); return; }
    retries.set(key, n + 1);
    banner(document.body.getAttribute('data-retrying'));
    var again = {};
    values.forEach(function (v, k) {
      if (!(k in again)) again[k] = [];
      again[k].push(v);
    });
    setTimeout(function () { post(again); }, 500 * (n + 1));
  });

  function banner(text) {
    var b = document.getElementById('zbanner');
    if (!b) {
      b = document.createElement('div');
      b.id = 'zbanner';
      b.className = 'z-banner';
      document.body.appendChild(b);
    }
    b.textContent = text || 'Connection Error';
    b.hidden = false;
    setTimeout(function () { b.hidden = true; }, 4000);
  }

  // Fragments pushed while a handler runs: each replaces the control of its id.
  function applyPush(html) {
    var t = document.createElement('template');
    t.innerHTML = html;
    beginSwap();
    try {
      Array.from(t.content.children).forEach(function (n) {
        var old = n.id && document.getElementById(n.id);
        if (!old) return;
        n.removeAttribute('hx-swap-oob');
        keepTyped(old, n, null);
        old.replaceWith(n);
        htmx.process(n);
      });
    } finally {
      endSwap();
    }
  }

  function connectPush(token) {
    if (!window.EventSource) return;
    var es = new EventSource('/push?s=' + encodeURIComponent(token));
    es.addEventListener('push', function (ev) { applyPush(ev.data); });
  }

  document.addEventListener('DOMContentLoaded', function () {
    var token = document.body.getAttribute('data-session');
    if (!token) return;
    htmx.config.defaultSwapStyle = 'none';
    var timeout = +document.body.getAttribute('data-timeout');
    if (timeout > 0) htmx.config.timeout = timeout;
    afterUpdate();
    connectPush(token);
    window.addEventListener('pagehide', function () {
      var data = new FormData();
      data.append('_s', token);
      navigator.sendBeacon('/end', data);
    });
  });
})();

// Menus: one that would run off the window's right edge opens leftwards instead.
(function () {
  'use strict';
  document.addEventListener('mouseover', function (e) {
    var mi = e.target.closest && e.target.closest('.z-mi');
    var sub = mi && mi.querySelector(':scope > .z-sub');
    if (!sub) return;
    sub.classList.remove('z-sub-left');
    if (sub.getBoundingClientRect().right > document.documentElement.clientWidth) sub.classList.add('z-sub-left');
  });
})();

// Floating panels: dragged by their title; the new place is reported so a redraw keeps it.
(function () {
  'use strict';
  var drag = null;
  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !e.target.closest) return;
    var handle = e.target.closest('.z-fdrag');
    if (!handle || e.target.closest('[data-collapse]')) return;
    var panel = handle.closest('.z-fpanel');
    var host = panel && panel.closest('.z-floathost');
    if (!panel || !host) return;
    var parent = panel.offsetParent || document.body;
    var pr = parent.getBoundingClientRect(), r = panel.getBoundingClientRect();
    drag = { panel: panel, host: host, x: e.clientX, y: e.clientY,
             left: r.left - pr.left - parent.clientLeft, top: r.top - pr.top - parent.clientTop };
    panel.classList.remove('z-fcenter');
    panel.style.left = drag.left + 'px';
    panel.style.top = drag.top + 'px';
    e.preventDefault();
  });
  document.addEventListener('mousemove', function (e) {
    if (!drag) return;
    drag.panel.style.left = Math.max(0, drag.left + e.clientX - drag.x) + 'px';
    drag.panel.style.top = Math.max(0, drag.top + e.clientY - drag.y) + 'px';
  });
  document.addEventListener('mouseup', function () {
    if (!drag) return;
    var d = drag;
    drag = null;
    var ev = (d.host.getAttribute('data-ev') || '').split(' ');
    if (ev.indexOf('moved') >= 0)
      window.zorv.send(d.host.id, 'moved', { _left: parseInt(d.panel.style.left, 10) || 0, _top: parseInt(d.panel.style.top, 10) || 0 });
  });
})();

// Data grids: a title's right edge is dragged to resize its column, a title is dragged onto
// another to move its column. The server keeps both and renders the grid again.
(function () {
  'use strict';
  var sizing = null;
  var sized = false;   // the click that ends a resize is no title click
  function gridOf(th) { return th.closest('.z-c'); }
  function cellsOf(th) {
    var grid = gridOf(th);
    return grid ? grid.querySelectorAll('td[data-col="' + th.getAttribute('data-col') + '"]') : [];
  }
  // Titles and cells of a resizable grid hold their content in a box of the column's width.
  function setWidth(th, w) {
    var box = function (cell) { return cell.querySelector(':scope > .z-colw'); };
    var px = w + 'px';
    if (box(th)) box(th).style.width = px;
    cellsOf(th).forEach(function (td) { if (box(td)) box(td).style.width = px; });
  }
  document.addEventListener('mousedown', function (e) {
    if (e.button !== 0 || !e.target.closest) return;
    var handle = e.target.closest('.z-col-resize');
    var th = handle && handle.closest('th[data-col]');
    if (!th || !gridOf(th) || th.closest('[inert]')) return;
    var box = th.querySelector(':scope > .z-colw');
    sizing = { th: th, x: e.clientX, w: (box || th).getBoundingClientRect().width };
    e.preventDefault();   // neither selects text nor starts moving the column
  });
  document.addEventListener('mousemove', function (e) {
    if (!sizing) return;
    sizing.now = Math.max(30, Math.round(sizing.w + e.clientX - sizing.x));
    setWidth(sizing.th, sizing.now);
  });
  document.addEventListener('mouseup', function () {
    if (!sizing) return;
    var s = sizing;
    sizing = null;
    if (s.now == null) return;
    sized = true;
    setTimeout(function () { sized = false; }, 0);
    var grid = gridOf(s.th);
    if (grid && document.contains(grid)) window.zorv.send(grid.id, 'colwidth', { _col: s.th.getAttribute('data-col'), _w: s.now });
  });
  document.addEventListener('click', function (e) {
    if (!sized) return;
    sized = false;
    e.stopImmediatePropagation();
    e.preventDefault();
  }, true);

  var moving = null;
  function dropTarget(e) {
    var th = e.target.closest && e.target.closest('th[data-col][draggable]');
    return th && moving && th !== moving && gridOf(th) === gridOf(moving) ? th : null;
  }
  function clearMarks() {
    document.querySelectorAll('.z-drop-target').forEach(function (t) { t.classList.remove('z-drop-target'); });
  }
  document.addEventListener('dragstart', function (e) {
    var th = e.target.closest && e.target.closest('th[data-col][draggable]');
    if (!th) return;
    if (sizing || th.closest('[inert]')) { e.preventDefault(); return; }
    moving = th;
    e.dataTransfer.effectAllowed = 'move';
    e.dataTransfer.setData('text/plain', th.textContent);
  });
  document.addEventListener('dragover', function (e) {
    var th = dropTarget(e);
    if (!th) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'move';
    if (!th.classList.contains('z-drop-target')) { clearMarks(); th.classList.add('z-drop-target'); }
  });
  document.addEventListener('drop', function (e) {
    var th = dropTarget(e);
    if (!th) return;
    e.preventDefault();
    var from = moving.getAttribute('data-col');
    moving = null;
    clearMarks();
    window.zorv.send(gridOf(th).id, 'colmove', { _col: from, _to: th.getAttribute('data-col') });
  });
  document.addEventListener('dragend', function () {
    moving = null;
    clearMarks();
  });
})();
