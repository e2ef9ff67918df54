// Running a checklist in a real browser: opened from Maintain Stock's menu, the safety inspection
// gets one row per item, two results are ticked on the first item and the submission raises a CAPA.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { loginToHub, startDemoBrowser } from './server.mjs';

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
const checklist = () => page.locator('.z-form[data-form="TUniFChecklist"]');
const rows = () => checklist().locator('.z-checkcombo >> visible=true');

// Answers the message box showing `text`; messages shown one after the other reuse the box.
async function messageOk(text) {
  const dlg = page.locator('.z-dialog', { has: page.locator('.z-dialog-text', { hasText: text }) });
  await dlg.waitFor();
  assert.equal(await dlg.locator('.z-dialog-text').textContent(), text);
  await dlg.getByRole('button', { name: 'OK' }).click();
  await dlg.waitFor({ state: 'detached' });
}

test('Maintain Stock opens Run Checklists for the employee', async () => {
  const hub = await loginToHub(page, env.server.url);
  await hub.locator('.z-menubar').getByText('Process Stock', { exact: true }).first().click();
  const stock = page.locator('.z-form[data-form="TUniFormProcessStock"]');
  await stock.waitFor();
  await stock.locator('.z-menubar .z-mi', { hasText: /^Run Checklist$/ }).first().click();
  await checklist().waitFor();
  await page.waitForFunction(() => /^Running ChecKlist for /.test(
    document.querySelector('.z-form[data-form="TUniFChecklist"] .z-caption')?.textContent ?? ''));
  await shot('checklist-01-opened');
});

test('a checklist is answered and submitted with a CAPA', async () => {
  await checklist().locator('select').first().selectOption({ label: 'Monthly Safety Inspection' });
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFChecklist"] .z-checkcombo')]
    .filter((e) => e.offsetParent !== null).length === 3);
  assert.equal(await rows().nth(2).locator('.z-ccb-list label').textContent(), '(no options defined)');
  const first = rows().nth(0);
  await first.locator('summary').click();
  await first.getByText('Pass', { exact: true }).click();
  await first.getByText('N/A', { exact: true }).click();
  await first.locator('summary').click();
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFChecklist"] .z-checkcombo summary')]
    .some((s) => s.textContent === 'Pass;N/A'));
  await checklist().getByText('Generate CAPA', { exact: true }).click();
  await shot('checklist-02-answered');
  await checklist().getByRole('button', { name: 'Submit Results' }).click();
  await messageOk('Checklist results saved successfully.');
  await messageOk('CAPA entry Created');
  await shot('checklist-03-submitted');
});
