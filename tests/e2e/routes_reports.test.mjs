// Routes, scheduling and the report viewer in a real browser: the demo employee opens Scheduling
// from Maintain Stock, lists two weeks of pickups, opens a route's detail in route maintenance,
// adds a route with weekly timing and a member, shows a day's pickups on the route map and changes
// their order; adds a column to a custom report and runs it; then the report viewer opens by
// its start URL.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  contextMenu, env, form, logIn, logInToHub, menu, message, page, popupMenu, shot, tab, useBrowser, waitForValue,
} from './ui.mjs';

const itemReportGuid = 'A41F0C3E-6B2D-4E8A-9C17-2D5B8E0F3A61';
useBrowser();

const schedule = () => form('TUniFSchedule');
const routes = () => form('TUniFRoutes');
const visibleGrid = (f) => f.locator('.z-grid-wrap:visible').first();

test('Scheduling lists the pickups of the chosen dates', async () => {
  await (await logIn()).locator('.z-mi.z-has-sub > span', { hasText: /^Scheduling$/ }).first().click();
  await schedule().waitFor();
  const dates = schedule().locator('input[type=date]');
  await dates.nth(0).fill('2026-03-01');
  await dates.nth(1).fill('2026-03-14');
  const popup = page.waitForEvent('popup');
  await schedule().getByRole('button', { name: 'Show Events', exact: true }).click();
  await (await popup).close();
  const rows = visibleGrid(schedule()).locator('tbody tr', { hasText: 'Downtown Weekly' });
  await rows.first().waitFor();
  assert.equal(await rows.count(), 8);
  await shot('schedule-01-two-weeks');
});

test('Show Route Detail opens route maintenance with the weekly rule ticked', async () => {
  const row = visibleGrid(schedule()).locator('tbody tr', { hasText: 'Downtown Weekly' }).first();
  await row.locator('td[data-col="2"]').click();
  await contextMenu(row.locator('td[data-col="2"]'), 'Show Route Detail');
  await routes().waitFor();
  assert.match(await routes().textContent(), /Currently looking at Route Downtown Weekly/);
  assert.ok(await routes().getByLabel('Weekly Pickups').isChecked());
  await shot('routes-01-preset');
});

test('a new route gets weekly timing and a member', async () => {
  await tab(routes(), 'Routes').click();
  await routes().getByRole('button', { name: 'Add Route', exact: true }).click();
  await routes().getByLabel('New Route Name').fill('Browser Loop');
  await routes().locator('select').filter({ has: page.locator('option', { hasText: 'Sprinter Van' }) }).first()
    .selectOption({ label: 'Sprinter Van' });
  await routes().getByRole('button', { name: 'Submit', exact: true }).click();
  await page.waitForFunction(() => /New Route - Select Pickup Frequency/.test(document.body.textContent));
  await routes().getByLabel('Weekly Pickups').check();
  await routes().locator('select').filter({ has: page.locator('option', { hasText: 'Wednesday' }) }).first()
    .selectOption({ label: 'Wednesday' });
  await routes().getByRole('button', { name: 'Save Changes', exact: true }).click();
  await message('Route details updated successfully.');
  await shot('routes-02-timing-saved');

  await tab(routes(), 'Route Members').click();
  await visibleGrid(routes()).locator('th').first().click({ button: 'right' });
  await page.locator('.z-popup:not([hidden])').first().waitFor();
  await shot('routes-03-members-menu');
  await popupMenu('Add Customer to Route');
  await routes().locator('input[type=text]:visible').fill('Evergreen');
  const found = routes().locator('.z-grid-wrap:visible tbody tr', { hasText: 'Evergreen Labs' }).last();
  await found.waitFor();
  await found.dblclick();
  await message('Customer Added to Route Browser Loop');
  await visibleGrid(routes()).locator('tbody tr', { hasText: 'Evergreen Labs' }).first().waitFor();
  await shot('routes-03-member');
});

test('the route map shows the pickups and their order changes', async () => {
  await routes().locator('[data-close]').first().click();
  await routes().waitFor({ state: 'hidden' });
  const lookup = schedule().locator('select').first();
  const popup = page.waitForEvent('popup');
  await lookup.selectOption({ label: 'Downtown Weekly' });
  await (await popup).close();
  const dates = schedule().locator('input[type=date]');
  await dates.nth(0).fill('2026-03-10');
  await dates.nth(1).fill('2026-03-10');
  const again = page.waitForEvent('popup');
  await schedule().getByRole('button', { name: 'Show Events', exact: true }).click();
  await (await again).close();
  const row = visibleGrid(schedule()).locator('tbody tr', { hasText: 'Downtown Weekly' }).first();
  await row.waitFor();
  await contextMenu(row.locator('td[data-col="2"]'), 'Show Route on Map');
  const map = form('TUniFRouteMap');
  await map.waitFor();
  await map.locator('.z-map[data-drawn="4"]').waitFor();
  assert.equal(await map.locator('.leaflet-marker-icon').count(), 4);
  assert.match(await map.locator('.z-map-notice').textContent(), /Map background not configured/);
  await map.locator('.leaflet-marker-icon').first().click();
  await map.locator('.leaflet-popup-content', { hasText: 'Customer Name' }).waitFor();
  await shot('routemap-01-markers');

  await map.locator('[data-collapse]').click();
  const order = map.locator('.z-fpanel .z-grid-wrap tbody tr');
  await order.first().waitFor();
  assert.equal(await order.count(), 4);
  const first = (await order.first().locator('td').first().textContent()).trim();
  await order.first().dblclick();
  const ask = page.locator('.z-dialog', { hasText: 'Please enter Preferred Sort Order' });
  await ask.locator('input').fill('9');
  await ask.getByRole('button', { name: 'OK', exact: true }).click();
  await message('This can only be in the range 1 to 4');
  await order.first().dblclick();
  await ask.locator('input').fill('4');
  await ask.getByRole('button', { name: 'OK', exact: true }).click();
  await page.waitForFunction((name) => {
    const rows = document.querySelectorAll('.z-fpanel .z-grid-wrap tbody tr');
    return rows.length === 4 && rows[3].textContent.includes(name);
  }, first);
  await shot('routemap-02-reordered');
  await map.locator('[data-close]').first().click();
});

test('Custom Reports adds a field to a report and runs it', async () => {
  await menu(await logInToHub(), 'Custom Reports');
  const custom = form('TUniFCustom');
  await custom.waitFor();
  const draft = custom.locator('.z-tree li', { hasText: 'Draft Report' }).first();
  await draft.locator('.z-tree-node').first().click();
  await waitForValue('TUniFCustom', 'Draft Report');
  await contextMenu(draft.locator('.z-tree-node').first(), 'Add Field');
  const weight = custom.locator('.z-fpanel tbody tr', { hasText: /^\s*Weight\s*$/ }).first();
  await weight.waitFor();
  await shot('custom-01-available-fields');
  await weight.dblclick();
  await custom.locator('.z-tree li', { hasText: 'Draft Report' }).first().locator('.z-tree-tog').click();
  await custom.locator('.z-tree li li', { hasText: 'Weight' }).first().waitFor();
  await custom.locator('select').first().selectOption({ label: 'Draft Report' });
  // The companion host is not reachable from the test: its page is answered here, which also
  // shows the address the report opened.
  let opened = '';
  await page.context().route('https://portal.zorv.example/**', (route) => {
    opened = route.request().url();
    return route.fulfill({ status: 200, contentType: 'text/html', body: '<p>report</p>' });
  });
  const popup = page.waitForEvent('popup');
  await custom.locator('button:not([data-tab])', { hasText: /^Run Report$/ }).click();
  const report = await popup;
  await report.waitForLoadState();
  assert.match(opened, /customitemreportrpt_qr\.asp\?fromdate=\d{4}-\d\d-\d\d&todate=.*&fid=3&/);
  await report.close();
  await page.context().unroute('https://portal.zorv.example/**');
  await shot('custom-02-field-added');
});

test('the report viewer opens by its start URL with links and weight', async () => {
  await page.goto(`${env.server.url}?form=MainReports&guid=${itemReportGuid}`);
  const viewer = form('TMainReports');
  await viewer.waitFor();
  await page.waitForFunction(() => /Total Weight = [\d.]+ Lbs\/KG/.test(document.body.textContent));
  assert.ok(await visibleGrid(viewer).locator('tbody tr').count() > 1);
  const download = page.waitForEvent('download');
  await viewer.getByRole('button', { name: 'Export To Excel' }).click();
  assert.equal((await download).suggestedFilename(), 'export.xlsx');
  await shot('viewer-01-items');
});

test('the viewer sorts by titles, Shift adds a column, and columns are resized and moved', async () => {
  const viewer = form('TMainReports');
  const grid = visibleGrid(viewer);
  const title = (col) => grid.locator(`thead th[data-col="${col}"]`);
  const weights = async () => (await grid.locator('tbody tr[data-row] td[data-col="3"]').allTextContents()).map(Number);
  const names = async () => grid.locator('tbody tr[data-row] td[data-col="2"]').allTextContents();

  await title(3).click();
  await title(3).locator('.z-sort', { hasText: '\u25B2' }).waitFor();
  const up = await weights();
  assert.ok(up.length > 1);
  assert.deepEqual(up, [...up].sort((a, b) => a - b));

  await title(2).click({ modifiers: ['Shift'] });
  await title(2).locator('.z-sort', { hasText: '\u25B22' }).waitFor();
  assert.equal(await title(3).locator('.z-sort').textContent(), '\u25B21');
  const w = await weights(), n = await names();
  for (let i = 1; i < w.length; i++)
    if (w[i] === w[i - 1]) assert.ok(n[i - 1].toLowerCase() <= n[i].toLowerCase(), `${n[i - 1]} before ${n[i]}`);

  await title(3).click();
  await title(3).locator('.z-sort', { hasText: /^\u25BC$/ }).waitFor();
  const down = await weights();
  assert.deepEqual(down, [...down].sort((a, b) => b - a));
  assert.equal(await title(2).locator('.z-sort').count(), 0);

  // The right edge of the name's title dragged 90 pixels to the right.
  const box = title(2).locator('.z-colw');
  const wanted = Math.round((await box.boundingBox()).width) + 90;
  const edge = await title(2).locator('.z-col-resize').boundingBox();
  const x = edge.x + edge.width / 2, y = edge.y + edge.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 45, y, { steps: 4 });
  await page.mouse.move(x + 90, y, { steps: 4 });
  await page.mouse.up();
  await page.waitForFunction(([id, px]) => {
    const el = document.querySelector(`#${id} thead th[data-col="2"] > .z-colw`);
    return el && el.getAttribute('style') === `width:${px}px;`;
  }, [await grid.evaluate((el) => el.closest('.z-c').id), wanted]);
  assert.ok(Math.abs((await box.boundingBox()).width - wanted) <= 1);
  assert.equal(await title(2).locator('.z-sort').count(), 0, 'ending the drag is no title click');

  // The weight's title dropped on the barcode's: it shows first.
  await title(3).dragTo(title(0));
  await page.waitForFunction(() => {
    const th = document.querySelector('.z-form[data-form="TMainReports"] thead th[data-col]');
    return th && th.getAttribute('data-col') === '3';
  });
  const order = await grid.locator('thead th[data-col]').evaluateAll((ths) => ths.map((t) => t.getAttribute('data-col')));
  assert.deepEqual(order, ['3', '0', '1', '2']);
  assert.equal(await grid.locator('tbody tr[data-row="1"] td').nth(2).getAttribute('data-col'), '3');
  await shot('viewer-02-sorted-resized-moved');
});
