// The wipe management console in a real browser: opened from Maintain Stock's menu, the job
// filter restricts the drives and turns the report buttons on, laptop mode lists hosts with their
// Yes/No settings, and a wiped drive's certificate opens from the grid's right-click menu (the
// companion host is answered by the test).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { contextMenu, form, logIn, menu, page, shot, tab, typeSlowly, useBrowser, waitForEnabled } from './ui.mjs';

const opened = [];
useBrowser({
  setup: async (context) => {
    await context.route(/pdfgenerator\.asp|unigui_vantrelreport\.asp|sqljsondata\.asp/, (route) => {
      opened.push(route.request().url());
      return route.fulfill({ status: 200, contentType: 'text/html', body: '<html><body>companion page</body></html>' });
    });
  },
});

const console_ = () => form('TUniFormBlanksweep');
const jobs = () => console_().locator('.z-grid').first().locator('tbody tr td[data-col="1"]').allTextContents();

test('Maintain Stock opens the console on the company\'s drives', async () => {
  await menu(await logIn(), 'Blanksweep');
  await console_().waitFor();
  assert.equal(await console_().locator('.z-caption').first().textContent(), 'Blanksweep Management Console');
  await console_().locator('.z-progress').first().waitFor();
  assert.deepEqual(await jobs(), ['1004', '1004', '1001', '1001', '1001']);
  assert.ok(await console_().getByRole('button', { name: 'Download Report for this Job' }).isDisabled());
  await shot('wipe-01-container');
});

test('the job filter restricts the drives and the report opens for the job found', async () => {
  await typeSlowly(console_().getByPlaceholder('Enter Job #'), '1001', { delay: 40 });
  await page.waitForFunction(() =>
    document.querySelectorAll('.z-form[data-form="TUniFormBlanksweep"] .z-grid')[0].querySelectorAll('tbody tr').length === 3);
  assert.deepEqual(await jobs(), ['1001', '1001', '1001']);
  const download = console_().getByRole('button', { name: 'Download Report for this Job' });
  await waitForEnabled('TUniFormBlanksweep', 'Download Report for this Job');
  const popup = page.waitForEvent('popup');
  await download.click();
  const report = await popup;
  await report.waitForLoadState();
  assert.match(report.url(), /unigui_vantrelreport\.asp\?jobno=1001&respid=1$/);
  await report.close();
  await shot('wipe-02-job-filter');
});

test('laptop mode lists hosts and a wiped drive\'s certificate opens from its menu', async () => {
  await tab(console_(), 'Laptop Mode').click();
  const hosts = console_().locator('.z-grid').nth(1);
  await hosts.locator('tbody tr').first().waitFor();
  const shred = hosts.locator('th', { hasText: 'Use Shred' });
  assert.equal(await shred.evaluate((th) => getComputedStyle(th).color), 'rgb(128, 0, 128)');
  assert.ok((await hosts.locator('tbody').textContent()).includes('Yes'));
  await shot('wipe-03-hosts');

  await tab(console_(), 'Wiped Drives').click();
  const wiped = console_().locator('.z-grid').nth(2);
  await wiped.locator('tbody tr').first().waitFor();
  const serial = await wiped.locator('tbody tr').first().locator('td[data-col="0"]').textContent();
  const popup = page.waitForEvent('popup');
  await contextMenu(wiped.locator('tbody tr').first().locator('td[data-col="0"]'), 'Generate Certificate', 'This Drive');
  const cert = await popup;
  await cert.waitForLoadState();
  assert.match(cert.url(), new RegExp('pdfgenerator\\.asp\\?datawipeid=[0-9]+&sno=' + serial + '$'));
  await cert.close();
  await shot('wipe-04-certificate');
});
