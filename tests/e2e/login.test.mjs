// Logging in in a real browser: the demo employee reaches Maintain Stock with the hub's menu
// enabled, changes the login to the restricted employee and finds the menu disabled apart from
// Change Login.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDemoBrowser } from './server.mjs';

let env;
let page;

before(async () => {
  env = await startDemoBrowser();
  page = env.page;
});

after(async () => {
  await env?.close();
});

const shot = (name) => env.shot(name);

const login = () => page.locator('.z-form[data-form="TUniFormLogin"]');
const stock = () => page.locator('.z-form[data-form="TUniFormProcessStock"]');
const hub = () => page.locator('.z-form[data-form="TBrindlework"]');
const menuItem = (caption) => hub().locator('.z-menubar > * > .z-mi, .z-menubar > .z-mi', { hasText: new RegExp(`^${caption}$`) }).first();

async function logIn(email, password) {
  await login().waitFor();
  const inputs = login().locator('input:not([type=checkbox])');
  await inputs.nth(0).fill(email);
  await inputs.nth(1).fill(password);
  await login().getByRole('button', { name: 'Login', exact: true }).click();
  await login().waitFor({ state: 'detached' });
}

test('a user name that is no e-mail address reaches the server like any other', async () => {
  await page.goto(env.server.url);
  await login().waitFor();
  const inputs = login().locator('input:not([type=checkbox])');
  await inputs.nth(0).fill('demo');
  await inputs.nth(1).fill('wrong');
  // Show Password answers while the name stands.
  await login().getByRole('checkbox', { name: 'Show Password' }).check();
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFormLogin"] input')]
    .some((i) => i.value === 'wrong' && i.type === 'text'));
  for (let attempt = 0; attempt < 2; ++attempt) {
    await login().getByRole('button', { name: 'Login', exact: true }).click();
    const dlg = page.locator('.z-dialog');
    await dlg.waitFor();
    assert.equal(await dlg.locator('.z-dialog-text').textContent(), 'Login failed, please retry');
    if (attempt === 0) await shot('login-00-demo-refused');
    await dlg.getByRole('button', { name: 'OK' }).click();
    await dlg.waitFor({ state: 'detached' });
  }
});

test('the demo employee logs in and reaches Maintain Stock on production', async () => {
  await page.goto(env.server.url);
  await login().waitFor();
  assert.equal(await login().locator('.z-caption').first().textContent(), 'ZORV Login');
  await shot('login-01-form');
  await logIn('demo@zorv.example', 'Demo-1234');
  await stock().waitFor();
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFormProcessStock"] input')]
    .some((i) => i.value.trim() === 'Production Database'));
  await shot('login-02-maintain-stock');
  // The name is remembered; the password never is.
  const cookies = await env.context.cookies();
  assert.equal(cookies.find((c) => c.name === '_loginname')?.value, encodeURIComponent('demo@zorv.example'));
  assert.equal(cookies.find((c) => c.name === '_loginname')?.httpOnly, true);
  assert.equal(cookies.some((c) => c.name === '_pwd'), false);
});

test('the hub menu is enabled for the unrestricted employee', async () => {
  await stock().locator('.z-close').first().click();
  await stock().waitFor({ state: 'detached' });
  for (const caption of ['Customer', 'Process Stock', 'Change Login', 'Accounts']) {
    assert.equal(await menuItem(caption).evaluate((e) => e.classList.contains('z-disabled')), false, caption);
  }
  await shot('login-03-hub-enabled');
});

test('Change Login to the restricted employee leaves the menu disabled but Change Login', async () => {
  await menuItem('Change Login').click();
  await login().waitFor();
  // Prefilled from the cookie; the password box stays empty.
  const inputs = login().locator('input:not([type=checkbox])');
  assert.equal(await inputs.nth(0).inputValue(), 'demo@zorv.example');
  assert.equal(await inputs.nth(1).inputValue(), '');
  await logIn('sam@zorv.example', 'Demo-1234');
  await stock().waitFor();
  await stock().locator('.z-close').first().click();
  await stock().waitFor({ state: 'detached' });
  for (const caption of ['Customer', 'Add Stock', 'Process Stock', 'Accounts']) {
    assert.equal(await menuItem(caption).evaluate((e) => e.classList.contains('z-disabled')), true, caption);
  }
  assert.equal(await menuItem('Change Login').evaluate((e) => e.classList.contains('z-disabled')), false);
  await shot('login-04-restricted-menu');
});
