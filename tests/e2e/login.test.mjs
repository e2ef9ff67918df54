// Logging in in a real browser: the demo employee reaches Maintain Stock with the hub's menu
// enabled, changes the login to the restricted employee and finds the menu disabled apart from
// Change Login.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeForm, env, hub, loginForm, message, page, shot, signIn, stock, useBrowser } from './ui.mjs';

useBrowser();

// A top item of the hub's menu bar.
const menuItem = (caption) => hub().locator('.z-menubar > * > .z-mi, .z-menubar > .z-mi', { hasText: new RegExp(`^${caption}$`) }).first();

test('a user name that is no e-mail address reaches the server like any other', async () => {
  await page.goto(env.server.url);
  await loginForm().waitFor();
  const inputs = loginForm().locator('input:not([type=checkbox])');
  await inputs.nth(0).fill('demo');
  await inputs.nth(1).fill('wrong');
  // Show Password answers while the name stands.
  await loginForm().getByRole('checkbox', { name: 'Show Password' }).check();
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFormLogin"] input')]
    .some((i) => i.value === 'wrong' && i.type === 'text'));
  for (let attempt = 0; attempt < 2; ++attempt) {
    await loginForm().getByRole('button', { name: 'Login', exact: true }).click();
    await message('Login failed, please retry', { shot: attempt === 0 ? 'login-00-demo-refused' : undefined });
  }
});

test('the demo employee logs in and reaches Maintain Stock on production', async () => {
  await page.goto(env.server.url);
  await loginForm().waitFor();
  assert.equal(await loginForm().locator('.z-caption').first().textContent(), 'ZORV Login');
  await shot('login-01-form');
  await signIn();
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
  await closeForm(stock());
  for (const caption of ['Customer', 'Process Stock', 'Change Login', 'Accounts']) {
    assert.equal(await menuItem(caption).evaluate((e) => e.classList.contains('z-disabled')), false, caption);
  }
  await shot('login-03-hub-enabled');
});

test('Change Login to the restricted employee leaves the menu disabled but Change Login', async () => {
  await menuItem('Change Login').click();
  await loginForm().waitFor();
  // Prefilled from the cookie; the password box stays empty.
  const inputs = loginForm().locator('input:not([type=checkbox])');
  assert.equal(await inputs.nth(0).inputValue(), 'demo@zorv.example');
  assert.equal(await inputs.nth(1).inputValue(), '');
  await signIn('sam@zorv.example', 'Demo-1234');
  await stock().waitFor();
  await closeForm(stock());
  for (const caption of ['Customer', 'Add Stock', 'Process Stock', 'Accounts']) {
    assert.equal(await menuItem(caption).evaluate((e) => e.classList.contains('z-disabled')), true, caption);
  }
  assert.equal(await menuItem('Change Login').evaluate((e) => e.classList.contains('z-disabled')), false);
  await shot('login-04-restricted-menu');
});
