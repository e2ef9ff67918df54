// ZORV Lite maps: draws every .z-map element the server renders (its data-map attribute holds
// the centre, zoom, tile template, markers and line) with Leaflet, which is loaded with its style
// sheet when the first map appears. The server re-renders the whole element after a change, so
// each drawing starts from a fresh Leaflet map.
(function () {
  'use strict';

  var waiting = null;
  function withLibrary(fn) {
    if (window.L) return fn();
    if (!waiting) {
      waiting = [];
      var css = document.createElement('link');
      css.rel = 'stylesheet';
      css.href = '/zorv/leaflet/leaflet.css';
      document.head.appendChild(css);
      var s = document.createElement('script');
      s.src = '/zorv/leaflet/leaflet.js';
      s.onload = function () { var w = waiting; waiting = null; w.forEach(function (f) { f(); }); };
      document.head.appendChild(s);
    }
    waiting.push(fn);
  }

  function draw(el) {
    var cfg;
    try { cfg = JSON.parse(el.getAttribute('data-map') || '{}'); } catch (e) { return; }
    var box = el.querySelector('.z-map-canvas');
    if (!box) return;
    withLibrary(function () {
      if (!box.isConnected || box._zmap) return;
      var L = window.L;
      var map = L.map(box, { zoomControl: true, attributionControl: !!cfg.tiles });
      box._zmap = map;
      if (cfg.tiles) L.tileLayer(cfg.tiles, { attribution: cfg.attribution || '', maxZoom: 19 }).addTo(map);
      var bounds = [];
      (cfg.markers || []).forEach(function (m) {
        // The label is the marker's tooltip and alt text: Leaflet writes both as text.
        var marker = L.marker(m.at, { title: m.label || '', alt: m.label || '' }).addTo(map);
        if (m.info) marker.bindPopup(m.info);
        if (m.drop && marker._icon) marker._icon.classList.add('z-map-drop');
        marker._icon && marker._icon.setAttribute('data-marker-id', String(m.id));
        bounds.push(m.at);
      });
      var line = cfg.line || [];
      if (line.length > 1) L.polyline(line, { color: '#1f6feb', weight: 4, opacity: 0.8 }).addTo(map);
      line.forEach(function (p) { bounds.push(p); });
      if (cfg.fit && bounds.length > 1) map.fitBounds(bounds, { padding: [24, 24] });
      else if (cfg.fit && bounds.length === 1) map.setView(bounds[0], 14);
      else map.setView(cfg.center || [0, 0], cfg.zoom || 11);
      el.setAttribute('data-drawn', String((cfg.markers || []).length));
    });
  }

  function scan(node) {
    if (node.nodeType !== 1) return;
    if (node.matches('.z-map')) draw(node);
    node.querySelectorAll('.z-map').forEach(draw);
  }

  new MutationObserver(function (muts) {
    muts.forEach(function (m) { m.addedNodes.forEach(scan); });
  }).observe(document.documentElement, { childList: true, subtree: true });
  document.addEventListener('DOMContentLoaded', function () { scan(document.body); });
})();
