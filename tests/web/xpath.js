'use strict';
// XPath 1.0 over XML text, evaluated by Chromium's own engine (jsdom's XPath folds names to lower
// case, so camel-case WordprocessingML names such as w:lineRule never match there).
//
//   const engine = await xpathEngine(namespaces);   // prefix → namespace name
//   const [count, nodes] = await engine.query(xmlText, ['count(//w:p)', '//w:t']);
//   await engine.close();
//
// A number, string or boolean expression gives its value; a node-set gives one entry per node:
// { name: local name, text: text content (an attribute's value) }.
const { chromium } = require('playwright-core');
const { CHROMIUM, CHROMIUM_ARGS } = require('../e2e/launch');

async function xpathEngine(namespaces) {
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
  const page = await browser.newPage();
  const declarations = Object.entries(namespaces).map(([prefix, uri]) => `xmlns:${prefix}="${uri}"`).join(' ');

  /** Evaluates each expression over `<root (declarations)>xml</root>`; throws on malformed XML. */
  async function query(xml, expressions) {
    return page.evaluate(({ text, list, ns }) => {
      const doc = new DOMParser().parseFromString(text, 'application/xml');
      const error = doc.getElementsByTagName('parsererror')[0];
      if (error) throw new Error('not well-formed: ' + error.textContent);
      return list.map((expression) => {
        const result = doc.evaluate(expression, doc, (prefix) => ns[prefix] || null, XPathResult.ANY_TYPE, null);
        if (result.resultType === XPathResult.NUMBER_TYPE) return result.numberValue;
        if (result.resultType === XPathResult.STRING_TYPE) return result.stringValue;
        if (result.resultType === XPathResult.BOOLEAN_TYPE) return result.booleanValue;
        const nodes = [];
        for (let n = result.iterateNext(); n; n = result.iterateNext()) nodes.push({ name: n.localName, text: n.textContent });
        return nodes;
      });
    }, { text: `<root ${declarations}>${xml}</root>`, list: expressions, ns: namespaces });
  }

  return { query, close: () => browser.close() };
}

module.exports = { xpathEngine };
