// Draws the flowchart text of #mermaidContainer with the Mermaid library (loaded before this
// script) at the scale in its data-scale attribute, and zooms it with the mouse wheel.
(function () {
  var box = document.getElementById('mermaidContainer');
  if (!box) return;
  if (!window.mermaid) { console.warn('Mermaid failed to load'); return; }
  var scale = parseFloat(box.getAttribute('data-scale')) || 1;
  console.log('Starting Mermaid render...');
  mermaid.initialize({
    startOnLoad: false,
    theme: 'base',
    themeVariables: { primaryColor: '#e6f0ff', primaryTextColor: '#1a3c6d', fontFamily: 'Arial' },
    flowchart: { useMaxWidth: true },
    securityLevel: 'strict'
  });
  mermaid.run({ nodes: [box] }).then(function () {
    console.log('Diagram rendered');
    var svg = document.querySelector('svg');
    if (!svg) return;
    var apply = function () {
      svg.style.transform = 'scale(' + scale + ')';
      svg.style.transformOrigin = 'top left';
    };
    apply();
    box.addEventListener('wheel', function (e) {
      e.preventDefault();
      scale += e.deltaY < 0 ? 0.15 : -0.15;
      scale = Math.min(5, Math.max(0.3, scale));
      apply();
    }, { passive: false });
  }).catch(function (e) { console.warn('Render failed:', e); });
})();
