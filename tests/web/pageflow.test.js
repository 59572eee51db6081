'use strict';
// Page flow, parent side: which heights are applied, the handshake, hidden frames, and the
// warning when a frame never reports. jsdom has no layout, so each test gives the frame a box.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadDom } = require('./harness.js');

const HTML = '<!doctype html><html><body><header class="top">Testata</header>'
  + '<section><iframe id="f" class="tln-flow-frame"></iframe></section><iframe id="other"></iframe></body></html>';
const ORIGIN = 'http://127.0.0.1:8000';

function setup({ visible = true } = {}) {
  const { window, document } = loadDom(['assets/page-flow-parent.js'], { html: HTML });
  const frame = document.getElementById('f');
  const box = { visible };
  frame.getClientRects = () => (box.visible ? [{}] : []);
  frame.getBoundingClientRect = () => ({ top: 100, bottom: 880, left: 0, right: 800, width: box.visible ? 800 : 0, height: 780 });
  const sent = [];
  frame.contentWindow.postMessage = (message) => sent.push(JSON.parse(JSON.stringify(message)));
  const flow = (data, source = frame.contentWindow, origin = ORIGIN) => window.dispatchEvent(new window.MessageEvent('message', {
    data: Object.assign({ channel: 'TLN_PAGE_FLOW_202' }, data), origin, source,
  }));
  return { window, document, frame, sent, box, flow };
}

test('heights outside 1 … 1000000 are ignored; others give max(80, ⌈h⌉ + 2) px', () => {
  const cases = [[0.5, ''], [50, '80px'], [300.2, '303px'], [1000001, ''], [1000000, '1000002px'], ['abc', ''], [NaN, ''], [-5, '']];
  for (const [height, expected] of cases) {
    const s = setup();
    s.flow({ type: 'height', height });
    assert.equal(s.frame.style.height, expected, String(height));
    assert.equal(s.frame.getAttribute('data-flow-ready'), expected ? 'true' : null, String(height));
    if (expected) {
      assert.equal(s.frame.getAttribute('scrolling'), 'no');
      assert.deepEqual(s.sent.slice(-2).map((m) => m.type), ['ack', 'viewport']);
    }
    s.window.close();
  }
});

test('a ready child is enabled and measured; messages from other windows or origins are ignored', () => {
  const s = setup();
  s.sent.length = 0;
  s.flow({ type: 'ready' });
  assert.deepEqual(s.sent.map((m) => m.type), ['enable', 'measure', 'viewport']);
  assert.equal(s.sent[2].screenHeight, s.window.innerHeight);

  s.flow({ type: 'height', height: 500 }, s.document.getElementById('other').contentWindow);
  s.flow({ type: 'height', height: 500 }, s.frame.contentWindow, 'http://evil.example');
  s.flow({ type: 'height', height: 500 }, s.window);
  assert.equal(s.frame.style.height, '');
  s.window.close();
});

test('a frame hidden when its height arrives keeps its size until it is shown', async () => {
  const s = setup({ visible: false });
  s.flow({ type: 'height', height: 640 });
  assert.equal(s.frame.style.height, '');
  s.sent.length = 0;
  s.box.visible = true;
  await new Promise((resolve) => setTimeout(resolve, 650));
  assert.ok(s.sent.some((m) => m.type === 'measure'), 'the periodic check measures a frame that became visible');
  s.flow({ type: 'height', height: 640 });
  assert.equal(s.frame.style.height, '642px');
  s.window.close();
});

test('a frame that never reports shows the warning once, with a retry, and loses it on the first height', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout', 'setInterval'] });
  const s = setup();
  s.frame.dispatchEvent(new s.window.Event('load'));
  t.mock.timers.tick(6000);
  const warnings = () => s.document.querySelectorAll('.tln-flow-warning');
  assert.equal(warnings().length, 1);
  assert.equal(warnings()[0].nextElementSibling, s.frame);
  assert.equal(warnings()[0].textContent,
    'Adattamento del modulo non disponibile. Il contenuto resta accessibile con lo scorrimento interno. Riprova adattamento');
  s.sent.length = 0;
  warnings()[0].querySelector('button').click();
  assert.deepEqual(s.sent.map((m) => m.type), ['measure', 'viewport']);
  s.frame.dispatchEvent(new s.window.Event('load'));
  t.mock.timers.tick(6000);
  assert.equal(warnings().length, 1, 'never a second box');
  s.flow({ type: 'height', height: 900 });
  assert.equal(warnings().length, 0);
  s.window.close();
});
