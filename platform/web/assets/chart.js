// ZORV Lite charts: draws every .z-chart element the server renders (its data-chart attribute
// holds labels, values, colours and title lines) with Chart.js, which is loaded when the first
// chart appears, and answers the server's request for a picture of a chart.
(function () {
  'use strict';

  var waiting = null;
  function withLibrary(fn) {
    if (window.Chart) return fn();
    if (!waiting) {
      waiting = [];
      var s = document.createElement('script');
      s.src = '/zorv/chart.umd.min.js';
      s.onload = function () { var w = waiting; waiting = null; w.forEach(function (f) { f(); }); };
      document.head.appendChild(s);
    }
    waiting.push(fn);
  }

  function draw(el) {
    var cfg;
    try { cfg = JSON.parse(el.getAttribute('data-chart') || '{}'); } catch (e) { return; }
    var canvas = el.querySelector('canvas');
    if (!canvas) return;
    withLibrary(function () {
      if (!canvas.isConnected) return;
      var old = window.Chart.getChart(canvas);
      if (old) old.destroy();
      var ds = { data: cfg.values || [] };
      if (cfg.colors && cfg.colors.length) ds.backgroundColor = cfg.colors;
      var title = cfg.title || [];
      new window.Chart(canvas, {
        type: 'pie',
        data: { labels: cfg.labels || [], datasets: [ds] },
        options: {
          animation: false,
          responsive: true,
          maintainAspectRatio: false,
          plugins: { title: { display: title.length > 0, text: title } }
        }
      });
      el.setAttribute('data-drawn', String((cfg.values || []).length));
    });
  }

  function scan(node) {
    if (node.nodeType !== 1) return;
    if (node.matches('.z-chart')) draw(node);
    node.querySelectorAll('.z-chart').forEach(draw);
  }

  new MutationObserver(function (muts) {
    muts.forEach(function (m) { m.addedNodes.forEach(scan); });
  }).observe(document.documentElement, { childList: true, subtree: true });
  document.addEventListener('DOMContentLoaded', function () { scan(document.body); });

  window.zchart = {
    // Posts the chart's picture to its control as PNG Base64.
    image: function (id) {
      var el = document.getElementById(id);
      var canvas = el && el.querySelector('canvas');
      if (!canvas) return;
      withLibrary(function () {
        var url = canvas.toDataURL('image/png');
        // A picture is larger than a form-encoded post may be: it goes as multipart, as uploads do.
        var f = document.getElementById('zpage');
        f.setAttribute('hx-encoding', 'multipart/form-data');
        var done = function () { f.removeAttribute('hx-encoding'); };
        window.zorv.ajaxRequest(id, 'image', { png: url.substring(url.indexOf(',') + 1) }).then(done, done);
      });
    }
  };
})();
