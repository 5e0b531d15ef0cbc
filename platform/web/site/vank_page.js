// The page side of vank's web backend (platform/web/): panels for the program's windows,
// their menu bars, dialogs and message boxes as HTML over a veil, the browser's file picker
// and downloads. The program calls the functions of VankPage; everything the user does is
// queued as an event (the numbers are WebEventKind of web_page.h) that the program takes
// when it next looks, so no handler here ever runs the program's code.
"use strict";

var VankPage = (function () {
  var EV = { mouse: 1, key: 2, command: 3, close: 4, wheel: 5, resize: 6, scroll: 7,
             dClick: 8, dEdit: 9, dSelect: 10, dFocus: 11, dKey: 12, dLetter: 13,
             dClose: 14, boxDone: 15, chooserDone: 16 };
  var MK = { left: 1, right: 2, shift: 4, control: 8, middle: 0x10 };
  var WM = { move: 0x200, ldown: 0x201, lup: 0x202, rdown: 0x204, rup: 0x205,
             mdown: 0x207, mup: 0x208 };

  var page = { events: [], waker: null, timer: 0, eventText: "", windows: new Map(),
               active: 0, modals: [], menu: null, downloads: [], ended: false };
  var channel = new MessageChannel();
  channel.port1.onmessage = function () { wake(); };

  function desk() { return document.getElementById("desk"); }
  function el(tag, cls, parent) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (parent) parent.appendChild(e);
    return e;
  }

  // --- the queue and waiting -------------------------------------------------------------
  function push(ev) { page.events.push(ev); wake(); }
  function wake() {
    if (page.timer) { clearTimeout(page.timer); page.timer = 0; }
    var r = page.waker;
    page.waker = null;
    if (r) r();
  }
  page.takeEvent = function () { return page.events.shift(); };
  // A wait of a few milliseconds is a turn of the browser's loop: its timers would stretch
  // it to 4 ms or more, which would slow training that asks for 1 ms between batches.
  page.wait = function (ms) {
    return new Promise(function (resolve) {
      if (page.events.length) { resolve(); return; }
      page.waker = resolve;
      if (ms < 0) return;
      if (ms <= 4) channel.port2.postMessage(0);
      else page.timer = setTimeout(wake, ms);
    });
  };

  // --- labels ----------------------------------------------------------------------------
  function escapeHtml(s) {
    return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  }
  // "&File" -> "<u>F</u>ile"; "&&" is a plain "&".
  function labelHtml(text) {
    var out = "";
    for (var i = 0; i < text.length; i++) {
      var c = text[i];
      if (c === "&" && i + 1 < text.length) {
        i++;
        out += text[i] === "&" ? "&amp;" : "<u>" + escapeHtml(text[i]) + "</u>";
      } else if (c !== "&") {
        out += escapeHtml(c);
      }
    }
    return out;
  }
  function mnemonic(text) {
    for (var i = 0; i + 1 < text.length; i++) {
      if (text[i] === "&") {
        if (text[i + 1] !== "&") return text[i + 1].toUpperCase();
        i++;
      }
    }
    return "";
  }

  // --- keys ------------------------------------------------------------------------------
  var named = { Backspace: 8, Tab: 9, Enter: 13, Shift: 16, Control: 17, Alt: 18, Pause: 19,
                Escape: 27, " ": 32, PageUp: 33, PageDown: 34, End: 35, Home: 36,
                ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45,
                Delete: 46 };
  function virtualKey(e) {
    var code = e.code || "";
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    if (/^Numpad[0-9]$/.test(code)) return 0x60 + (code.charCodeAt(6) - 48);
    if (/^F([1-9]|1[0-2])$/.test(e.key)) return 0x6F + parseInt(e.key.substring(1), 10);
    if (code === "NumpadAdd") return 0x6B;
    if (code === "NumpadSubtract") return 0x6D;
    if (code === "Equal") return 0xBB;
    if (code === "Minus") return 0xBD;
    if (code === "Space") return 32;
    if (named[e.key] !== undefined) return named[e.key];
    return 0;
  }
  function modifiers(e) { return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0); }
  function character(e) {
    if (e.key.length === 1) {
      var c = e.key.charCodeAt(0);
      if (e.ctrlKey && !e.altKey) {
        var u = e.key.toUpperCase().charCodeAt(0);
        return u >= 65 && u <= 90 ? u - 64 : 0;
      }
      return c < 256 ? c : 0;
    }
    return { Enter: 13, Escape: 27, Tab: 9, Backspace: 8 }[e.key] || 0;
  }

  document.addEventListener("keydown", function (e) {
    if (page.ended) return;
    var top = page.modals[page.modals.length - 1];
    if (top) { top.key(e); return; }
    if (page.menu) { menuKey(e); return; }
    var w = page.windows.get(page.active);
    if (!w) return;
    altAlone = e.key === "Alt";
    // F10 opens the menu bar, as on Win32 (Alt pressed and released alone, below, too).
    if (e.key === "F10" && !e.altKey && !e.ctrlKey && w.menu) {
      e.preventDefault();
      openFirstMenu(w);
      return;
    }
    if (e.altKey && !e.ctrlKey && e.key.length === 1 && w.menu) {
      var letter = e.key.toUpperCase();
      for (var i = 0; i < w.menu.length; i++) {
        if (mnemonic(w.menu[i].t) === letter && !w.menu[i].g) {
          e.preventDefault();
          openMenu(w, i, true);
          return;
        }
      }
    }
    var vk = virtualKey(e);
    if (!vk) return;
    // The browser keeps the keys of its own window and the developer tools.
    if (vk === 0x74 && e.ctrlKey || vk === 0x7B || (e.ctrlKey && e.shiftKey && vk === 73)) return;
    e.preventDefault();
    push({ k: EV.key, w: w.id, a: 1, b: vk, c: modifiers(e), d: character(e) });
  });
  var altAlone = false;
  function openFirstMenu(w) {
    for (var i = 0; i < w.menu.length; i++) {
      if (!w.menu[i].g) { openMenu(w, i, true); return; }
    }
  }
  document.addEventListener("keyup", function (e) {
    if (page.ended || page.modals.length || page.menu) return;
    var w = page.windows.get(page.active);
    if (e.key === "Alt" && altAlone && w && w.menu) {
      altAlone = false;
      e.preventDefault();
      openFirstMenu(w);
      return;
    }
    var vk = virtualKey(e);
    if (!w || !vk) return;
    push({ k: EV.key, w: w.id, a: 0, b: vk, c: modifiers(e), d: 0 });
  });

  // --- windows ---------------------------------------------------------------------------
  function activate(w) {
    page.active = w.id;
    page.windows.forEach(function (o) { o.panel.classList.toggle("active", o === w); });
    w.panel.style.zIndex = String(++activate.z);
  }
  activate.z = 10;

  function keysOf(e) {
    var k = 0;
    if (e.buttons & 1) k |= MK.left;
    if (e.buttons & 2) k |= MK.right;
    if (e.buttons & 4) k |= MK.middle;
    if (e.shiftKey) k |= MK.shift;
    if (e.ctrlKey) k |= MK.control;
    return k;
  }
  function point(w, e) {
    var r = w.canvas.getBoundingClientRect();
    return [Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top)];
  }

  // Mouse and pen as they are; touch as a mouse: one finger is the left button, two the
  // right one (at the fingers' midpoint), as a tablet user expects to turn and to zoom.
  function wirePointer(w) {
    var c = w.canvas, touches = new Map(), touchMode = 0, last = [0, 0];
    function send(message, keys, p) {
      last = p;
      push({ k: EV.mouse, w: w.id, a: message, b: keys, c: p[0], d: p[1] });
    }
    function midpoint() {
      var xs = 0, ys = 0;
      touches.forEach(function (p) { xs += p[0]; ys += p[1]; });
      return [Math.round(xs / touches.size), Math.round(ys / touches.size)];
    }
    c.addEventListener("contextmenu", function (e) { e.preventDefault(); });
    c.addEventListener("pointerdown", function (e) {
      e.preventDefault();
      activate(w);
      if (page.modals.length || page.menu) { closeMenu(); return; }
      c.setPointerCapture(e.pointerId);
      if (e.pointerType === "touch") {
        touches.set(e.pointerId, point(w, e));
        if (touches.size === 1) {
          touchMode = 1;
          send(WM.ldown, MK.left, point(w, e));
        } else if (touches.size === 2 && touchMode === 1) {
          touchMode = 2;
          send(WM.lup, 0, last);
          send(WM.rdown, MK.right, midpoint());
        }
        return;
      }
      var message = e.button === 0 ? WM.ldown : e.button === 2 ? WM.rdown :
                    e.button === 1 ? WM.mdown : 0;
      if (message) send(message, keysOf(e), point(w, e));
    });
    c.addEventListener("pointermove", function (e) {
      if (page.modals.length) return;
      if (e.pointerType === "touch") {
        if (!touches.has(e.pointerId)) return;
        touches.set(e.pointerId, point(w, e));
        if (touchMode === 1) send(WM.move, MK.left, point(w, e));
        else if (touchMode === 2) send(WM.move, MK.right, midpoint());
        return;
      }
      send(WM.move, keysOf(e), point(w, e));
    });
    function up(e) {
      if (e.pointerType === "touch") {
        if (!touches.has(e.pointerId)) return;
        if (touchMode === 1) send(WM.lup, 0, point(w, e));
        else if (touchMode === 2) send(WM.rup, 0, midpoint());
        touchMode = touchMode ? -1 : 0;
        touches.delete(e.pointerId);
        if (!touches.size) touchMode = 0;
        return;
      }
      var message = e.button === 0 ? WM.lup : e.button === 2 ? WM.rup :
                    e.button === 1 ? WM.mup : 0;
      if (message) send(message, keysOf(e), point(w, e));
    }
    c.addEventListener("pointerup", up);
    c.addEventListener("pointercancel", up);
    c.addEventListener("wheel", function (e) {
      e.preventDefault();
      if (page.modals.length || !e.deltaY) return;
      push({ k: EV.wheel, w: w.id, a: keysOf(e), b: e.deltaY < 0 ? 1 : -1,
             c: Math.round(e.screenX), d: Math.round(e.screenY) });
    }, { passive: false });
  }

  // Dragging by `handle` calls move(dx, dy) from where the drag began.
  function dragging(handle, begin, move) {
    handle.addEventListener("pointerdown", function (e) {
      if (e.button !== 0) return;
      e.preventDefault();
      e.stopPropagation();
      handle.setPointerCapture(e.pointerId);
      var x0 = e.clientX, y0 = e.clientY, start = begin();
      function onMove(m) { move(start, m.clientX - x0, m.clientY - y0); }
      function onUp() {
        handle.removeEventListener("pointermove", onMove);
        handle.removeEventListener("pointerup", onUp);
      }
      handle.addEventListener("pointermove", onMove);
      handle.addEventListener("pointerup", onUp);
    });
  }

  page.windowCreate = function (id, s) {
    var w = { id: id, menu: null, scroll: null, minW: s.minW, minH: s.minH };
    var p = w.panel = el("div", "win", desk());
    p.style.left = s.x + "px";
    p.style.top = s.y + "px";
    p.style.display = "none";
    var bar = w.titleBar = el("div", "title", p);
    w.title = el("span", "title-text", bar);
    w.title.textContent = s.title;
    var close = el("button", "close", bar);
    close.textContent = "\u00d7";
    close.title = "Close";
    close.addEventListener("click", function () { if (!page.modals.length) push({ k: EV.close, w: id }); });
    close.addEventListener("pointerdown", function (e) { e.stopPropagation(); });
    w.menuBar = el("div", "menubar", p);
    var client = w.client = el("div", "client", p);
    w.canvas = el("canvas", "surface", client);
    w.canvas.tabIndex = 0;
    w.canvas.width = Math.max(s.w, 1);
    w.canvas.height = Math.max(s.h, 1);
    if (s.scroll) makeScrollBar(w);
    // The resize corner sits in the frame below the client area, so it covers none of it.
    var grip = el("div", "grip", p);
    dragging(grip, function () { return [w.canvas.width, w.canvas.height]; },
             function (start, dx, dy) {
               push({ k: EV.resize, w: id, a: Math.max(start[0] + dx, w.minW, 1),
                      b: Math.max(start[1] + dy, w.minH, 1) });
             });
    dragging(bar, function () { return [p.offsetLeft, p.offsetTop]; },
             function (start, dx, dy) {
               p.style.left = Math.max(0, start[0] + dx) + "px";
               p.style.top = Math.max(0, start[1] + dy) + "px";
             });
    p.addEventListener("pointerdown", function () { activate(w); }, true);
    wirePointer(w);
    page.windows.set(id, w);
    if (!page.active) page.active = id;
    w.main = page.windows.size === 1;
    if (w.main) {
      document.title = s.title;
      activate(w);
    }
  };
  page.windowDestroy = function (id) {
    var w = page.windows.get(id);
    if (!w) return;
    if (page.menu && page.menu.w === w) closeMenu();
    w.panel.remove();
    page.windows.delete(id);
    if (page.active === id) page.active = page.windows.size ? page.windows.keys().next().value : 0;
    if (w.main || !page.windows.size) {
      page.ended = true;
      var note = document.getElementById("ended");
      if (note) note.style.display = "block";
    }
  };
  page.windowShow = function (id, visible) {
    var w = page.windows.get(id);
    if (!w) return;
    w.panel.style.display = visible ? "" : "none";
    if (visible && !w.main) activate(page.windows.get(page.active) || w);
  };
  page.windowTitle = function (id, title) {
    var w = page.windows.get(id);
    if (!w) return;
    w.title.textContent = title;
    if (w.main) document.title = title;
  };
  page.windowPlace = function (id, s) {
    var w = page.windows.get(id);
    if (!w) return;
    w.panel.classList.toggle("full", s.full);
    if (!s.full) {
      w.panel.style.left = Math.max(0, s.x) + "px";
      w.panel.style.top = Math.max(0, s.y) + "px";
    }
  };
  page.windowSize = function (id, width, height) {
    var w = page.windows.get(id);
    if (!w) return;
    w.canvas.width = Math.max(width, 1);
    w.canvas.height = Math.max(height, 1);
    layoutScroll(w);
  };
  page.windowPixels = function (id, unused, bytes, width, height) {
    var w = page.windows.get(id);
    if (!w) return;
    if (w.canvas.width !== width || w.canvas.height !== height) {
      w.canvas.width = width;
      w.canvas.height = height;
      layoutScroll(w);
    }
    var data = new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length);
    w.canvas.getContext("2d").putImageData(new ImageData(data, width, height), 0, 0);
    page.frames = (page.frames || 0) + 1;
  };

  // --- the scroll bar ----------------------------------------------------------------------
  function makeScrollBar(w) {
    var bar = w.scrollBar = el("div", "vscroll", w.client);
    var thumb = w.thumb = el("div", "thumb", bar);
    bar.addEventListener("pointerdown", function (e) {
      if (e.target !== bar || !w.scroll || !w.scroll.on || page.modals.length) return;
      e.preventDefault();
      var r = thumb.getBoundingClientRect();
      push({ k: EV.scroll, w: w.id, a: e.clientY < r.top ? 2 : 3, b: 0 });
      push({ k: EV.scroll, w: w.id, a: 8, b: 0 });
    });
    dragging(thumb, function () { return w.scroll ? w.scroll.pos : 0; }, function (start, dx, dy) {
      var s = w.scroll;
      if (!s || !s.on || page.modals.length) return;
      var free = bar.clientHeight - thumb.offsetHeight;
      var span = s.max - s.min - Math.max(s.page - 1, 0);
      var pos = free > 0 ? Math.round(start + dy * span / free) : start;
      pos = Math.min(Math.max(pos, s.min), s.min + span);
      push({ k: EV.scroll, w: w.id, a: 5, b: pos });
      thumb.dataset.track = String(pos);
    });
    thumb.addEventListener("pointerup", function () {
      if (thumb.dataset.track === undefined) return;
      push({ k: EV.scroll, w: w.id, a: 4, b: parseInt(thumb.dataset.track, 10) });
      push({ k: EV.scroll, w: w.id, a: 8, b: 0 });
      delete thumb.dataset.track;
    });
  }
  function layoutScroll(w) {
    if (!w.scrollBar || !w.scroll) return;
    var s = w.scroll, h = w.canvas.height, range = s.max - s.min + 1;
    w.scrollBar.style.height = h + "px";
    var len = s.on && range > 0 ? Math.max(12, Math.round(h * Math.min(s.page || range, range) / range)) : 0;
    var span = s.max - s.min - Math.max(s.page - 1, 0);
    var top = span > 0 ? Math.round((h - len) * (s.pos - s.min) / span) : 0;
    w.thumb.style.display = len ? "" : "none";
    w.thumb.style.height = len + "px";
    w.thumb.style.top = top + "px";
  }
  page.windowScroll = function (id, s) {
    var w = page.windows.get(id);
    if (!w) return;
    w.scroll = s;
    layoutScroll(w);
  };

  // --- menus -----------------------------------------------------------------------------
  page.windowMenu = function (id, items) {
    var w = page.windows.get(id);
    if (!w) return;
    var reopen = page.menu && page.menu.w === w ? page.menu.index : -1;
    if (reopen >= 0) closeMenu();
    w.menu = items;
    w.menuBar.innerHTML = "";
    w.menuBar.style.display = items ? "" : "none";
    if (!items) return;
    items.forEach(function (item, i) {
      var b = el("span", "menutitle" + (item.g ? " grayed" : ""), w.menuBar);
      b.innerHTML = labelHtml(item.t);
      b.addEventListener("pointerdown", function (e) {
        e.preventDefault();
        e.stopPropagation();
        activate(w);
        if (page.modals.length || item.g) return;
        if (page.menu && page.menu.w === w && page.menu.index === i) closeMenu();
        else openMenu(w, i, false);
      });
      b.addEventListener("pointerenter", function () {
        if (page.menu && page.menu.w === w && page.menu.index !== i && !item.g) openMenu(w, i, false);
      });
    });
  };

  // The open menu: the window, the bar title's index, and the stack of open popups, each
  // with its items and the highlighted one.
  function openMenu(w, index, byKey) {
    closeMenu();
    var title = w.menuBar.children[index];
    title.classList.add("open");
    page.menu = { w: w, index: index, stack: [] };
    var r = title.getBoundingClientRect(), d = desk().getBoundingClientRect();
    openPopup(w.menu[index].s || [], r.left - d.left, r.bottom - d.top, byKey);
  }
  function openPopup(items, x, y, byKey) {
    var box = el("div", "popup", desk());
    box.style.left = x + "px";
    box.style.top = y + "px";
    var level = { items: items, box: box, hot: -1, rows: [] };
    var depth = page.menu.stack.length;
    page.menu.stack.push(level);
    items.forEach(function (item, i) {
      var row;
      if (item.k === 1) {  // a separator
        row = el("div", "separator", box);
      } else {
        row = el("div", "item" + (item.g ? " grayed" : "") + (item.c ? " checked" : ""), box);
        var parts = item.t.split("\t");
        el("span", "check", row).textContent = item.c ? "\u2713" : "";
        el("span", "label", row).innerHTML = labelHtml(parts[0]);
        el("span", "keys", row).textContent = item.k === 2 ? "\u25b8" : (parts[1] || "");
        row.addEventListener("pointerenter", function () { hot(depth, i, false); });
        row.addEventListener("pointerup", function (e) { e.stopPropagation(); choose(depth, i); });
        row.addEventListener("pointerdown", function (e) { e.preventDefault(); e.stopPropagation(); });
      }
      level.rows.push(row);
    });
    if (byKey) hot(depth, nextEnabled(level, -1, 1), false);
  }
  function nextEnabled(level, from, step) {
    var n = level.items.length;
    for (var k = 1; k <= n; k++) {
      var i = ((from + step * k) % n + n) % n;
      var it = level.items[i];
      if (it.k !== 1 && !it.g) return i;
    }
    return -1;
  }
  function truncate(depth) {
    while (page.menu.stack.length > depth + 1) page.menu.stack.pop().box.remove();
  }
  function hot(depth, i, openSub) {
    var m = page.menu;
    if (!m || !m.stack[depth]) return;
    truncate(depth);
    var level = m.stack[depth];
    level.rows.forEach(function (r, k) { r.classList.toggle("hot", k === i); });
    level.hot = i;
    var item = level.items[i];
    if (item && item.k === 2 && !item.g) {
      var r = level.rows[i].getBoundingClientRect(), d = desk().getBoundingClientRect();
      openPopup(item.s || [], r.right - d.left - 2, r.top - d.top, openSub);
    }
  }
  function choose(depth, i) {
    var m = page.menu;
    if (!m) return;
    var item = m.stack[depth].items[i];
    if (!item || item.k === 1 || item.g) return;
    if (item.k === 2) { hot(depth, i, true); return; }
    var w = m.w;
    closeMenu();
    push({ k: EV.command, w: w.id, a: item.id });
  }
  function closeMenu() {
    var m = page.menu;
    if (!m) return;
    page.menu = null;
    m.stack.forEach(function (l) { l.box.remove(); });
    var t = m.w.menuBar.children[m.index];
    if (t) t.classList.remove("open");
  }
  function menuKey(e) {
    var m = page.menu;
    e.preventDefault();
    var depth = m.stack.length - 1, level = m.stack[depth];
    var bar = m.w.menu;
    function stepTitle(step) {
      var n = bar.length;
      for (var k = 1; k <= n; k++) {
        var i = ((m.index + step * k) % n + n) % n;
        if (!bar[i].g) { openMenu(m.w, i, true); return; }
      }
    }
    switch (e.key) {
      case "Escape":
        if (depth > 0) { truncate(depth - 1); } else closeMenu();
        return;
      case "ArrowDown": hot(depth, nextEnabled(level, level.hot, 1), false); return;
      case "ArrowUp": hot(depth, nextEnabled(level, level.hot < 0 ? 0 : level.hot, -1), false); return;
      case "ArrowRight": {
        var it = level.items[level.hot];
        if (it && it.k === 2 && !it.g) hot(depth, level.hot, true);
        else stepTitle(1);
        return;
      }
      case "ArrowLeft":
        if (depth > 0) truncate(depth - 1); else stepTitle(-1);
        return;
      case "Enter": case " ":
        if (level.hot >= 0) choose(depth, level.hot);
        return;
      case "Alt": closeMenu(); return;
    }
    if (e.key.length === 1) {
      var letter = e.key.toUpperCase();
      for (var i = 0; i < level.items.length; i++) {
        var item = level.items[i];
        if (item.k !== 1 && !item.g && mnemonic(item.t.split("\t")[0]) === letter) {
          choose(depth, i);
          return;
        }
      }
    }
  }
  document.addEventListener("pointerdown", function () { closeMenu(); });

  // --- modal panels: message boxes, dialogs, choosers --------------------------------------
  // A veil over the page takes every click while the panel is open; the panel stands over
  // its owner's panel.
  function modal(ownerId, cls, caption, closable, onClose) {
    var veil = el("div", "veil", desk());
    var box = el("div", "win modal " + cls, desk());
    var bar = el("div", "title", box);
    el("span", "title-text", bar).textContent = caption;
    if (closable) {
      var x = el("button", "close", bar);
      x.textContent = "\u00d7";
      x.addEventListener("click", onClose);
      x.addEventListener("pointerdown", function (e) { e.stopPropagation(); });
    }
    dragging(bar, function () { return [box.offsetLeft, box.offsetTop]; }, function (s, dx, dy) {
      box.style.left = Math.max(0, s[0] + dx) + "px";
      box.style.top = Math.max(0, s[1] + dy) + "px";
    });
    var z = ++activate.z + 1000;
    veil.style.zIndex = String(z);
    box.style.zIndex = String(z + 1);
    var entry = { veil: veil, box: box, key: function () {}, owner: ownerId };
    page.modals.push(entry);
    closeMenu();
    return entry;
  }
  function place(entry) {
    var o = page.windows.get(entry.owner), box = entry.box;
    var x = 40, y = 40;
    if (o) {
      x = o.panel.offsetLeft + Math.max(0, (o.panel.offsetWidth - box.offsetWidth) / 2);
      y = o.panel.offsetTop + Math.max(0, Math.min(60, (o.panel.offsetHeight - box.offsetHeight) / 2));
    }
    box.style.left = Math.round(x) + "px";
    box.style.top = Math.round(y) + "px";
  }
  function unmodal(entry) {
    var i = page.modals.indexOf(entry);
    if (i >= 0) page.modals.splice(i, 1);
    entry.veil.remove();
    entry.box.remove();
    var w = page.windows.get(page.active);
    if (w && !page.modals.length) w.canvas.focus({ preventScroll: true });
  }

  var boxes = new Map();
  page.boxOpen = function (serial, owner, s) {
    function done() { push({ k: EV.boxDone, w: serial }); }
    var entry = modal(owner, "msgbox", s.caption, true, done);
    var body = el("div", "body", entry.box);
    if (s.error) el("div", "icon", body).textContent = "\u2716";
    el("div", "text", body).textContent = s.text;
    var row = el("div", "buttons", entry.box);
    var ok = el("button", "ok", row);
    ok.textContent = "OK";
    ok.addEventListener("click", done);
    entry.key = function (e) {
      if (e.key === "Enter" || e.key === "Escape" || e.key === " ") { e.preventDefault(); done(); }
    };
    boxes.set(serial, entry);
    place(entry);
    ok.focus();
  };
  page.boxClose = function (serial) {
    var entry = boxes.get(serial);
    if (!entry) return;
    boxes.delete(serial);
    unmodal(entry);
  };

  var dialogs = new Map();
  // The template's boxes are measured for Win32's narrower dialog font: a text that does
  // not fit its box is drawn smaller until it does, as the desktop backend does too.
  function fit(e) {
    e.style.fontSize = "";
    var size = parseFloat(getComputedStyle(e).fontSize);
    while (size > 7 && (e.scrollHeight > e.clientHeight + 1 || e.scrollWidth > e.clientWidth + 1)) {
      size -= 0.5;
      e.style.fontSize = size + "px";
    }
  }
  function fillControl(d, i, c) {
    var e = d.elements[i];
    switch (c.k) {
      case "static":
        e.innerHTML = labelHtml(c.t).replace(/\n/g, "<br>");
        if (e.isConnected) fit(e);
        break;
      case "button":
        e.innerHTML = labelHtml(c.t);
        break;
      case "edit":
        if (e.value !== c.t) e.value = c.t;
        break;
      case "list":
        e.innerHTML = "";
        c.items.forEach(function (t) { el("option", "", e).textContent = t; });
        e.selectedIndex = c.sel;
        break;
    }
  }
  page.dialogOpen = function (id, owner, s) {
    function closeIt() { push({ k: EV.dClose, w: id }); }
    var entry = modal(owner, "dialog", s.title, s.closeBox, closeIt);
    var client = el("div", "dclient", entry.box);
    client.style.width = s.w + "px";
    client.style.height = s.h + "px";
    client.style.fontSize = s.px + "px";
    var d = { entry: entry, elements: [], controls: s.controls };
    s.controls.forEach(function (c, i) {
      var e;
      switch (c.k) {
        case "edit":
          e = el("input", "edit", client);
          e.type = "text";
          e.spellcheck = false;
          if (c.digits) e.inputMode = "numeric";
          e.addEventListener("input", function () {
            if (c.digits && /[^0-9]/.test(e.value)) e.value = e.value.replace(/[^0-9]/g, "");
            push({ k: EV.dEdit, w: id, a: i, s: e.value });
          });
          break;
        case "list":
          e = el("select", "list", client);
          e.addEventListener("change", function () {
            push({ k: EV.dSelect, w: id, a: i, b: e.selectedIndex });
          });
          break;
        case "button":
          e = el("button", "button" + (c.def ? " default" : ""), client);
          e.type = "button";
          e.addEventListener("click", function () { push({ k: EV.dClick, w: id, a: i }); });
          break;
        case "bitmap":
          e = el("canvas", "bitmap", client);
          break;
        default:
          e = el("div", "static" + (c.center ? " center" : ""), client);
      }
      e.dataset.id = String(c.id);
      e.style.left = c.x + "px";
      e.style.top = c.y + "px";
      e.style.width = c.w + "px";
      e.style.height = c.h + "px";
      if (c.k === "edit" || c.k === "list" || c.k === "button") {
        e.tabIndex = c.tab ? 0 : -1;
        e.addEventListener("focus", function () { push({ k: EV.dFocus, w: id, a: i }); });
      }
      d.elements.push(e);
      fillControl(d, i, c);
    });
    entry.key = function (e) {
      if (e.key === "Enter") { e.preventDefault(); push({ k: EV.dKey, w: id, a: 13 }); return; }
      if (e.key === "Escape") { e.preventDefault(); push({ k: EV.dKey, w: id, a: 27 }); return; }
      if (e.key.length === 1 && /[0-9a-zA-Z]/.test(e.key) && !e.ctrlKey) {
        var focusIsButton = document.activeElement && document.activeElement.tagName === "BUTTON";
        if (e.altKey || focusIsButton) {
          e.preventDefault();
          push({ k: EV.dLetter, w: id, a: e.key.toUpperCase().charCodeAt(0), b: e.altKey ? 1 : 0 });
        }
      }
    };
    dialogs.set(id, d);
    place(entry);
    d.elements.forEach(function (e, i) { if (s.controls[i].k === "static") fit(e); });
  };
  page.dialogBitmap = function (id, index, bytes, width, height) {
    var d = dialogs.get(id);
    if (!d || !d.elements[index]) return;
    var c = d.elements[index];
    c.width = width;
    c.height = height;
    var data = new Uint8ClampedArray(bytes);  // a copy: the program's memory may move
    c.getContext("2d").putImageData(new ImageData(data, width, height), 0, 0);
  };
  page.dialogControl = function (id, index, c) {
    var d = dialogs.get(id);
    if (d && d.elements[index]) fillControl(d, index, c);
  };
  page.dialogFocus = function (id, index) {
    var d = dialogs.get(id);
    if (!d || index < 0 || !d.elements[index]) return;
    var e = d.elements[index];
    if (document.activeElement !== e) e.focus({ preventScroll: true });
    if (e.tagName === "INPUT") e.setSelectionRange(e.value.length, e.value.length);
  };
  page.dialogClose = function (id) {
    var d = dialogs.get(id);
    if (!d) return;
    dialogs.delete(id);
    unmodal(d.entry);
  };

  // A file for the program to read goes into its memory under /uploads, by a name of plain
  // characters that the program's text can hold.
  function safeName(name) {
    var s = name.replace(/[^A-Za-z0-9._ ()+-]/g, "_");
    return s === "." || s === ".." || !s ? "file" : s;
  }
  var choosers = new Map();
  page.chooserOpen = function (serial, owner, s) {
    var answered = false;
    function answer(chosen, name) {
      if (answered) return;
      answered = true;
      push({ k: EV.chooserDone, w: serial, a: chosen ? 1 : 0, s: name || "" });
    }
    var entry = modal(owner, "chooser", s.title, true, function () { answer(false); });
    var body = el("div", "body", entry.box);
    var row = el("div", "buttons", entry.box);
    var cancel;
    if (s.open) {
      var input = el("input", "", body);
      input.type = "file";
      if (s.accept) input.accept = s.accept;
      input.className = "picker";
      input.addEventListener("change", function () {
        var f = input.files && input.files[0];
        if (!f) { answer(false); return; }
        f.arrayBuffer().then(function (buffer) {
          var name = safeName(f.name);
          try { FS.mkdir("/uploads"); } catch (err) { /* there already */ }
          FS.writeFile("/uploads/" + name, new Uint8Array(buffer));
          answer(true, name);
        }, function () { answer(false); });
      });
      input.addEventListener("cancel", function () { answer(false); });
      cancel = el("button", "", row);
      cancel.textContent = "Cancel";
      entry.key = function (e) { if (e.key === "Escape") { e.preventDefault(); answer(false); } };
      place(entry);
      input.focus();
      // Opened at once where the browser still counts the menu's click as the user's.
      try { input.showPicker ? input.showPicker() : input.click(); } catch (err) { /* the button serves */ }
    } else {
      var label = el("label", "", body);
      label.textContent = "File name: ";
      var name = el("input", "name", label);
      name.type = "text";
      name.value = s.name;
      name.spellcheck = false;
      el("div", "note", body).textContent = "The file is downloaded under this name.";
      var save = el("button", "ok", row);
      save.textContent = "Save";
      save.addEventListener("click", function () { answer(true, name.value); });
      cancel = el("button", "", row);
      cancel.textContent = "Cancel";
      entry.key = function (e) {
        if (e.key === "Enter") { e.preventDefault(); answer(true, name.value); }
        if (e.key === "Escape") { e.preventDefault(); answer(false); }
      };
      place(entry);
      name.focus();
      name.select();
    }
    cancel.addEventListener("click", function () { answer(false); });
    choosers.set(serial, entry);
  };
  page.chooserClose = function (serial) {
    var entry = choosers.get(serial);
    if (!entry) return;
    choosers.delete(serial);
    unmodal(entry);
  };

  page.download = function (name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    var a = el("a", "", document.body);
    a.href = url;
    a.download = name;
    a.click();
    a.remove();
    page.downloads.push(name);
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  };

  return page;
})();
