// Running a checklist in a real browser: opened from Maintain Stock's menu, the safety inspection
// gets one row per item, two results are ticked on the first item and the submission raises a CAPA.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { form, logInToHub, menu, messages, page, shot, stock, useBrowser } from './ui.mjs';

useBrowser();

const checklist = () => form('TUniFChecklist');
const rows = () => checklist().locator('.z-checkcombo >> visible=true');

test('Maintain Stock opens Run Checklists for the employee', async () => {
  await menu(await logInToHub(), 'Process Stock');
  await stock().waitFor();
  await menu(stock(), 'Run Checklist');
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
  await messages('Checklist results saved successfully.', 'CAPA entry Created');
  await shot('checklist-03-submitted');
});
