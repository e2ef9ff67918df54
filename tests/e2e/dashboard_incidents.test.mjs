// The recycling dashboard and the incident portal in a real browser: the demo employee opens the
// dashboard from Maintain Stock, ticks and selects a location, sees the pie, drills into a
// category and reads a role's productivity; then reports an incident, works on its detail, saves
// the graph picture and closes the incident.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  contextMenu, env, form, handOverGuid, literal, logIn, menu, message, page, shot, tab, useBrowser,
} from './ui.mjs';

useBrowser();

const dash = () => form('TUniFDashboard');
const portal = () => form('TMainFormActivity');
const treeNode = (text) => dash().locator('.z-tree-node', { has: page.locator('.z-tree-text', { hasText: new RegExp(`^${text}$`) }) }).first();
const visibleGrid = (f) => f.locator('.z-grid-wrap:visible').first();

test('the dashboard opens from Maintain Stock with the organisation tree', async () => {
  await menu(await logIn(), 'CO2 Dashboard');
  await dash().waitFor();
  assert.match(await dash().locator('.z-tree-title').textContent(), /Continent Level/);
  await treeNode('Main Warehouse').waitFor();
  await shot('dashboard-01-open');
});

test('ticking and selecting a location refreshes grid, total and pie', async () => {
  await treeNode('Main Warehouse').locator('input[type=checkbox]').check();
  await treeNode('Main Warehouse').locator('.z-tree-text').click();
  await page.waitForFunction(() => /Total Weight for Selection = \d+ Lbs/.test(document.body.textContent));
  assert.equal(await dash().locator('.z-tree-title').textContent(), 'Regional Level');
  const rows = visibleGrid(dash()).locator('tbody tr');
  assert.ok(await rows.count() > 1);
  await tab(dash(), 'Graph').click();
  await page.waitForFunction(() => Number(document.querySelector('.z-chart')?.getAttribute('data-drawn')) > 0);
  await shot('dashboard-02-pie');
});

test('drilling into a category asks first and narrows the rows', async () => {
  await tab(dash(), 'Data').click();
  const first = visibleGrid(dash()).locator('tbody tr').first().locator('td[data-col="3"]');
  const category = (await first.textContent()).trim();
  await first.click();
  await message(new RegExp(`Would you like to Drill Into ${literal(category)}`), { button: 'Yes' });
  await page.waitForFunction(() => [...document.querySelectorAll('select')].some((s) => s.selectedOptions[0]?.textContent === 'Category'));
  await shot('dashboard-03-drill');
});

test('a role shows its productivity', async () => {
  await tab(dash(), 'Productivity').click();
  const role = dash().locator('select').filter({ has: page.locator('option', { hasText: 'Technician' }) }).first();
  await role.selectOption({ label: 'Technician' });
  await page.waitForFunction(() => document.body.textContent.includes('Riley Morgan'));
  await shot('dashboard-04-productivity');
  await dash().locator('[data-close]').first().click();
  await dash().waitFor({ state: 'detached' });
});

test('an incident is reported, worked on, pictured and closed', async () => {
  await page.goto(`${env.server.url}?guid=${handOverGuid}&form=MainActivity`);
  await portal().waitFor();
  await shot('incident-00-open');
  assert.match(await portal().textContent(), /Welcome back Dana!/);
  await portal().getByRole('button', { name: 'Report New' }).click();
  const memo = portal().locator('textarea:visible').first();
  assert.equal(await memo.inputValue(), 'Describe the Issue in as much detail as you can.');
  await memo.click();
  await memo.fill('Scanner beeps twice <b>on</b> every "item"');
  await portal().getByRole('button', { name: 'Add Issue' }).click();
  const row = visibleGrid(portal()).locator('tbody tr', { hasText: 'Scanner beeps twice <b>on</b> every "item"' }).first();
  await row.waitFor();
  await row.locator('td[data-col="1"]').click();
  await tab(portal(), 'Incident Detail').click();
  const assigned = portal().locator('label', { hasText: 'Asigned to Programmer' });
  await assigned.locator('input[type=checkbox]').check();
  await page.waitForFunction(() => [...document.querySelectorAll('label')].some((l) => l.textContent.includes('Asigned to Programmer') && l.style.color === 'rgb(0, 128, 0)'));
  await portal().getByRole('button', { name: 'Add Comment' }).last().click();
  const entry = portal().locator('textarea[placeholder="Please add your comments here."]:visible').first();
  await entry.fill('Happens on the north depot scanner');
  await portal().getByRole('button', { name: 'Add New  Comments to Comments Body' }).last().click();
  await page.waitForFunction(() => [...document.querySelectorAll('textarea')].some((t) => t.value.includes('by Dana     Happens on the north depot scanner')));
  await shot('incident-01-detail');

  await tab(portal(), 'Graph').click();
  const download = page.waitForEvent('download');
  await portal().getByRole('button', { name: 'Save Graph to File' }).click();
  assert.equal((await download).suggestedFilename(), 'DashboardChart.png');

  await tab(portal(), 'Reported Incidents').click();
  await tab(portal(), 'Incidents Reported').click();
  await contextMenu(row.locator('td[data-col="1"]'), 'Close Incident');
  await row.waitFor({ state: 'detached' });
  await shot('incident-02-closed');
});
