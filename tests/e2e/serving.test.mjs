// The page as the server delivers it, in a real browser: its title and policy, no script error on
// start or resize, events that carry only what the server needs, and search texts far longer
// than a few kilobytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeForm, env, form, hub, loginForm, menu, page, shot, stock, useBrowser, waitForValue } from './ui.mjs';

useBrowser();

const customers = () => form('TUniFormCustomer');

// The next event the page posts, with its answer.
function nextEvent(match = () => true) {
  return page.waitForResponse((r) => r.url().endsWith('/event') && match(r.request().postData() || ''));
}

test('the page has the session title, a strict policy, and no script error on start or resize', async () => {
  const response = await page.goto(env.server.url);
  await loginForm().waitFor();
  assert.equal(await page.title(), 'ZORVLite');
  const csp = response.headers()['content-security-policy'];
  assert.match(csp, /script-src 'self' 'unsafe-eval';/);
  assert.match(csp, /connect-src 'self'/);
  for (const [width, height] of [[900, 700], [1600, 1000], [1400, 1000]]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(400);
  }
});

test('an event posts its own form and what changed, not every input of the page', async () => {
  const hubNames = await hub().evaluate((f) => [...f.querySelectorAll('[name]')].map((i) => i.name));
  assert.ok(hubNames.length > 0);
  const inputs = loginForm().locator('input:not([type=checkbox])');
  await inputs.nth(0).fill('demo@zorv.example');
  await inputs.nth(1).fill('Demo-1234');
  const answered = nextEvent((body) => body.includes('Demo-1234'));
  await loginForm().getByRole('button', { name: 'Login', exact: true }).click();
  const body = new URLSearchParams((await answered).request().postData());
  assert.equal(body.get('_e'), 'click');
  assert.ok(Number(body.get('_seq')) > 0);
  for (const name of hubNames) assert.equal(body.has(name), false, name);
  await loginForm().waitFor({ state: 'detached' });
});

test('search texts of thousands of characters reach the server', async () => {
  await stock().waitFor();
  await closeForm(stock());
  await menu(hub(), 'Customer');
  await customers().waitFor();
  const search = customers().getByPlaceholder('Search Company Name');
  // Entering a search box clears the others on the server: wait for that before typing.
  const entered = nextEvent((body) => new URLSearchParams(body).get('_e') === 'enter');
  await search.click();
  await entered;
  for (const text of ['x'.repeat(9000), '漢'.repeat(1000), 'Gran']) {
    const answered = nextEvent((body) => new URLSearchParams(body).get('_e') === 'change');
    await search.fill(text);
    const r = await answered;
    assert.equal(r.status(), 200);
    assert.ok(new URLSearchParams(r.request().postData()).has(await search.evaluate((i) => i.name)));
  }
  // The last, short one finds its customer as before.
  await waitForValue('TUniFormCustomer', '7', 'input[readonly]');
  assert.equal(await page.locator('.z-dialog').count(), 0);
  await shot('serving-01-long-search');
});
