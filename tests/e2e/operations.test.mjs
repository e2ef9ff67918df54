// Process Throughput, Job Status, CAPA Maintenance and the warehouse viewer in a real browser:
// the demo employee opens each from the hub. Any console error fails the run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { closeForm, field, form, hub, logInToHub, menu, page, shot, tab, useBrowser, waitForValue } from './ui.mjs';

useBrowser({
  // A stand-in for the tile-editor page: it shows what the plan endpoint answers it.
  ready: ({ server }) => {
    const dir = path.join(server.dir, 'files', 'tile-editor');
    mkdirSync(dir, { recursive: true });
    writeFileSync(path.join(dir, 'index.html'), `<!doctype html><html><body><pre id="plan">loading</pre>
<script src="plan.js"></script></body></html>`);
    writeFileSync(path.join(dir, 'plan.js'), `
const id = new URLSearchParams(location.search).get('sclocation_id');
fetch('/files/tile-editor/warehouseplan/GET/' + id).then((r) => r.text()).then((t) => {
  document.getElementById('plan').textContent = t;
});`);
  },
});

test('Process Throughput lists the jobs and opens Job Status', async () => {
  await menu(await logInToHub(), 'Process Throughput');
  const pt = form('TMainForm');
  await pt.waitFor();
  await pt.getByText('Welcome back Dana!').waitFor();
  const grid = pt.locator('.z-grid-wrap').first();
  await grid.locator('td', { hasText: /^1002$/ }).first().waitFor();
  // The Job # column's filter box narrows the list to the job.
  const jobFilter = grid.locator('input[data-filter="2"]');
  await jobFilter.fill('1002');
  await jobFilter.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('.z-form[data-form="TMainForm"] tbody tr[data-row]').length === 1);
  await shot('operations-01-throughput');
  await grid.locator('td', { hasText: /^1002$/ }).first().click();
  const status = form('TUniFormStatus');
  await status.waitFor();
  await status.locator('td', { hasText: 'Dana Demo' }).first().waitFor();
  await tab(status, 'Job Status').click();
  await status.getByText('Show Yet to Start').click();
  await shot('operations-02-job-status');
  await closeForm(status);
  const download = page.waitForEvent('download');
  await pt.getByRole('button', { name: 'Export To Excel' }).click();
  assert.equal((await download).suggestedFilename(), 'export.xlsx');
  const ownExport = page.waitForEvent('download');
  await pt.locator('.z-grid-export').click();
  assert.equal((await ownExport).suggestedFilename(), 'export.xlsx');
  await closeForm(pt);
});

test('a CAPA finding is edited, saved and there when the form opens again', async () => {
  await menu(hub(), 'Utilities', 'CAPA Maintenance');
  const capa = form('TUniFCAPA');
  await capa.waitFor();
  await capa.locator('td', { hasText: 'R2 Internal Audit' }).first().click();
  await tab(capa, 'View CAPA Detail').click();
  const name = field(capa, 'CAPA Name').locator('input');
  await waitForValue('TUniFCAPA', 'Data wipe log gaps');
  await capa.locator('.z-navigator button', { hasText: 'Edit' }).click();
  // Typing before the answer to Edit would be overwritten by it: the record is in edit once Post is on.
  await capa.locator('.z-navigator button:not([disabled])', { hasText: /^Post$/ }).waitFor();
  await name.fill('Wipe log gaps <checked>');
  await name.blur();
  await capa.locator('.z-htmldisplay', { hasText: 'Statement of Finding' }).click();
  const notes = capa.locator('.z-htmlmemo textarea');
  await notes.waitFor();
  await notes.fill('<p>Four certificates missing.</p>');
  await notes.blur();
  await capa.getByRole('button', { name: 'Done' }).click();
  await shot('operations-03-capa-detail');
  await capa.getByRole('button', { name: 'Save and Close' }).click();
  await capa.waitFor({ state: 'detached' });

  await menu(hub(), 'Utilities', 'CAPA Maintenance');
  await capa.waitFor();
  await capa.locator('td', { hasText: 'R2 Internal Audit' }).first().click();
  await tab(capa, 'View CAPA Detail').click();
  await waitForValue('TUniFCAPA', 'Wipe log gaps <checked>');
  const frame = capa.locator('.z-htmldisplay', { hasText: 'Statement of Finding' }).frameLocator('iframe');
  await frame.getByText('Four certificates missing.').waitFor();
  await closeForm(capa);
});

test('the warehouse viewer frames the page, which reads the default plan', async () => {
  await menu(hub(), 'Warehouse', 'View...');
  const viewer = form('TfrmWareHouseViewer');
  await viewer.waitFor();
  // The caption names the location once the viewer has read it, which may take a second answer.
  const caption = 'Warehouse Viewer - Main Warehouse - Location: 1';
  await page.waitForFunction((want) => document.querySelector('.z-form[data-form="TfrmWareHouseViewer"] .z-caption')
    ?.textContent === want, caption);
  const plan = viewer.frameLocator('iframe').locator('#plan');
  await plan.getByText('"width":10,"depth":8,"height":3').waitFor();
  await shot('operations-04-warehouse-viewer');
});
