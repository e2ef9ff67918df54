// What the browser tests do on the pages, once: one server and browser per test file (started
// before its first test, stopped after its last), logging in, menus, message boxes, tabs, fields,
// and Maintain Stock's register. Each test file runs in a process of its own, so `env` and `page`
// are this file's; they are live bindings, set by useBrowser's before-hook. Every page of the
// browser is watched by server.mjs: a console error or page error fails the running test.
//
// The helpers wait for a state of the page (waitFor, waitForFunction): under load an answer of the
// server comes late, and a value read once right after an action may be the old one.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowserSession } from './server.mjs';

const demoUser = { email: 'demo@zorv.example', password: 'Demo-1234' };
// The demo admin's hand-over row: a start URL with it opens a form logged in.
export const handOverGuid = '2F6C1E0A-4B7D-4C1E-9A3B-5D8E7F60A1B2';

export let env;
export let page;

// A pattern matching `text` literally.
export const literal = (text) => String(text).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const whole = (text) => (text instanceof RegExp ? text : new RegExp(`^${literal(text)}$`));
const prefix = (text) => (text instanceof RegExp ? text : new RegExp(`^${literal(text)}`));

// Starts the server and browser for this file's tests and stops them after the last. `options`
// are startBrowserSession's, or an (async) function giving them, which may first start a fake
// outside service whose address the server is given. `companion: true` answers the companion
// application's pages (labels, invoices, histories on *.zorv.example), which are not part of this
// server; `ready(env)` runs once both are up. The file's other before-hooks may run at the same
// time as this one (node 20 does not wait for one root hook before the next): what needs the
// server goes into `ready`.
export function useBrowser(options = {}) {
  before(async () => {
    const { companion, setup, ready, ...rest } = typeof options === 'function' ? await options() : options;
    env = await startBrowserSession({
      ...rest,
      setup: async (context) => {
        if (companion) {
          await context.route(/^https:\/\/[^/]*zorv\.example\//,
            (route) => route.fulfill({ contentType: 'text/html', body: 'companion page' }));
        }
        if (setup) await setup(context);
      },
    });
    page = env.page;
    if (ready) await ready(env);
  });
  after(async () => {
    await env?.close();
  });
}

// Another page of the browser becomes the one the helpers work on.
export async function newPage() {
  page = await env.newPage();
  return page;
}

export const shot = (name) => env.shot(name, page);
export const form = (name) => page.locator(`.z-form[data-form="${name}"]`);
export const hub = () => form('TBrindlework');
export const loginForm = () => form('TUniFormLogin');

// No event of the page is waiting for its answer.
export const idle = () => page.waitForFunction(() => !document.body.classList.contains('z-busy'));

// Fills the log-in form on show and logs in; waits until the form has gone.
export async function signIn(email = demoUser.email, password = demoUser.password) {
  await loginForm().waitFor();
  const inputs = loginForm().locator('input:not([type=checkbox])');
  await inputs.nth(0).fill(email);
  await inputs.nth(1).fill(password);
  await loginForm().getByRole('button', { name: 'Login', exact: true }).click();
  await loginForm().waitFor({ state: 'detached' });
}

// Opens the server's start page and logs the demo employee in; the log-in lands on Maintain
// Stock, whose form this returns.
export async function logIn(email = demoUser.email, password = demoUser.password) {
  await page.goto(env.server.url);
  await signIn(email, password);
  await stock().waitFor();
  return stock();
}

// Logs in and closes Maintain Stock, leaving the hub with its main menu; returns the hub.
export async function logInToHub(email, password) {
  await closeForm(await logIn(email, password));
  return hub();
}

// Closes a form with its close button and waits until it has gone.
export async function closeForm(f) {
  await f.locator('.z-close').first().click();
  await f.waitFor({ state: 'detached' });
}

// Answers the message box on show with `button`, after checking its text (a string is the whole
// text, a RegExp matches it) and taking the screenshot `shot`, if named; returns the text. Waits
// for this box to go: a queued message takes its place at once.
export async function message(text, { button = 'OK', shot: name } = {}) {
  const dlg = page.locator('.z-dialog');
  await dlg.waitFor();
  const shown = await dlg.locator('.z-dialog-text').textContent();
  if (text instanceof RegExp) assert.match(shown, text);
  else assert.equal(shown, text);
  if (name) await shot(name);
  const box = await dlg.elementHandle();
  await dlg.getByRole('button', { name: button, exact: true }).click();
  await page.waitForFunction((e) => !e.isConnected, box);
  await box.dispose();
  return shown;
}

// Answers the message boxes showing `texts`, one after the other, with OK; then no box is left.
export async function messages(...texts) {
  for (const text of texts) await message(text);
  await page.locator('.z-dialog').waitFor({ state: 'detached' });
}

// Chooses from a menu: every caption but the last opens a sub-menu, hovered (its text starts with
// the caption); the last is clicked (its whole text is the caption).
async function choosePath(items, captions) {
  for (const c of captions.slice(0, -1)) await items.filter({ hasText: prefix(c) }).first().hover();
  await items.filter({ hasText: whole(captions.at(-1)) }).first().click();
}

// Chooses from a form's menu bar, e.g. menu(hub(), 'Utilities', 'CAPA Maintenance').
export const menu = (f, ...captions) => choosePath(f.locator('.z-menubar .z-mi'), captions);

// Chooses from the context menu on show, as menu() does.
export async function popupMenu(...captions) {
  await page.locator('.z-popup:not([hidden])').first().waitFor();
  await choosePath(page.locator('.z-popup:not([hidden]) .z-mi'), captions);
}

// Right-clicks `target` and chooses from its context menu.
export async function contextMenu(target, ...captions) {
  await target.click({ button: 'right' });
  await popupMenu(...captions);
}

// A tab of a form, by its whole caption.
export const tab = (f, caption) => f.locator('.z-tab', { hasText: whole(caption) }).first();

// The field (label and control) of a label on `f`, by the label's whole text.
export const field = (f, label) => f.locator('.z-field', { has: page.locator('label', { hasText: whole(label) }) }).first();
// The control of that field.
export const control = (f, label) => field(f, label).locator('input, select, textarea').first();

// Chooses `item` in a field's combo; waits for the answer, as a choice may narrow the combos after it.
export async function choose(f, label, item) {
  await field(f, label).locator('select').selectOption({ label: item });
  await idle();
}

// Types `text` into a field's box and leaves it, which sends the change.
export async function fill(f, label, text) {
  const input = field(f, label).locator('input, textarea').first();
  await input.fill(text);
  await input.blur();
}

// Types `text` key by key, as a person does, into a box the server answers while typing (search
// boxes); the box is entered by a click, or by focus where a click would do more.
export async function typeSlowly(box, text, { delay = 60, focus = false } = {}) {
  if (focus) await box.focus();
  else await box.click();
  await box.pressSequentially(text, { delay });
}

// Waits until a box of the form named `formName` (any form: null) shows `value`; `selector`
// narrows the boxes.
export function waitForValue(formName, value, selector = 'input') {
  const css = formName ? `.z-form[data-form="${formName}"] ${selector}` : selector;
  return page.waitForFunction(([s, v]) => [...document.querySelectorAll(s)].some((i) => i.value === v), [css, value]);
}

// Waits until the form named `formName` (any form: null) has the button `caption` enabled.
export function waitForEnabled(formName, caption) {
  const css = formName ? `.z-form[data-form="${formName}"] button` : 'button';
  return page.waitForFunction(([s, c]) => [...document.querySelectorAll(s)].some(
    (b) => b.textContent === c && !b.disabled && !b.closest('.z-disabled')), [css, caption]);
}

// Waits until the text of the form named `formName` includes `text`.
export function waitForText(formName, text) {
  return page.waitForFunction(([n, t]) => document.querySelector(`.z-form[data-form="${n}"]`)?.textContent.includes(t),
    [formName, text]);
}

// ------------------------------------------------------------ Maintain Stock's register
export const stock = () => form('TUniFormProcessStock');
export const stockGrid = () => stock().locator('.z-grid-wrap').first();
// The grid's title: "Total Records Returned = N   Current record # is M".
export const gridTitle = async () => (await stockGrid().locator('.z-grid-title').textContent()).trim();
export const recordCount = async () => Number((await gridTitle()).match(/Total Records Returned = (\d+)/)[1]);
export const rowCells = (n) => stockGrid().locator('tbody tr').nth(n).locator('td');
export const refreshButton = () => stock().getByRole('button', { name: 'Refresh Grid' }).first();

// Waits until the grid's title is other than `before`: the listing was read again.
export async function waitForTitleChange(before) {
  await page.waitForFunction(
    (b) => document.querySelector('.z-form[data-form="TUniFormProcessStock"] .z-grid-title')?.textContent.trim() !== b,
    before);
}

// Refresh Grid, waiting until the listing was read again.
export async function refreshStock() {
  const before = await gridTitle();
  await refreshButton().click();
  await waitForTitleChange(before);
}

// Lists the item of a barcode, waiting until it is the first row (a listing of one item may
// have the same title as the one before).
export async function listBarcode(barcode) {
  await stock().locator('input[placeholder="Search Barcode"]').fill(barcode);
  await refreshButton().click();
  await page.waitForFunction(
    (b) => document.querySelector('.z-form[data-form="TUniFormProcessStock"] .z-grid-wrap tbody tr td:nth-child(3)')
      ?.textContent.trim() === b,
    barcode);
}
