// Follow-up actions in a real browser: Actions Maintenance from the hub ("SFA Maintenance"), an
// edit submitted, the flowchart drawn by the server's own Mermaid build; the to-do list, its
// picker and "Process"; and a broadcast of two e-mails to a fake mail server on the loopback.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import {
  closeForm, contextMenu, field, form, hub, logInToHub, menu, message, page, shot, tab, useBrowser, waitForValue,
} from './ui.mjs';

// A mail server that accepts everything and keeps what it got.
function startFakeSmtp() {
  const mails = [];
  const server = net.createServer((socket) => {
    let buffer = '';
    let inData = false;
    let mail = { to: [], data: '' };
    const reply = (line) => socket.write(line + '\r\n');
    reply('220 fake ESMTP');
    socket.on('data', (chunk) => {
      buffer += chunk.toString('latin1');
      let eol;
      while ((eol = buffer.indexOf('\r\n')) >= 0) {
        const line = buffer.slice(0, eol);
        buffer = buffer.slice(eol + 2);
        if (inData) {
          if (line === '.') { inData = false; mails.push(mail); mail = { to: [], data: '' }; reply('250 OK'); }
          else mail.data += line + '\r\n';
          continue;
        }
        const cmd = line.slice(0, 4).toUpperCase();
        if (cmd === 'EHLO') { reply('250-fake'); reply('250 8BITMIME'); }
        else if (cmd === 'MAIL') { mail.from = line.slice(10); reply('250 OK'); }
        else if (cmd === 'RCPT') { mail.to.push(line.slice(8)); reply('250 OK'); }
        else if (cmd === 'DATA') { inData = true; reply('354 go on'); }
        else if (cmd === 'QUIT') { reply('221 bye'); socket.end(); }
        else reply('250 OK');
      }
    });
    socket.on('error', () => {});
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, mails, port: server.address().port })));
}

let smtp;
const outside = [];

useBrowser(async () => {
  smtp = await startFakeSmtp();
  return {
    args: ['--smtp-url', `smtp://127.0.0.1:${smtp.port}`, '--smtp-from', 'noreply@zorv.example'],
    ready: async ({ context, server }) => {
      context.on('request', (r) => {
        const url = r.url();
        if (!url.startsWith(server.url) && !url.startsWith('data:') && !url.startsWith('about:')) outside.push(url);
      });
      await logInToHub();
    },
  };
});

after(() => {
  smtp?.server.close();
});

const actions = () => form('TUniFActions');
const treeNode = (text) => actions().locator('.z-tree-text', { hasText: new RegExp(`^${text}$`) }).first();

test('SFA Maintenance shows the catalogue; an edit is submitted', async () => {
  await menu(hub(), 'Utilities', 'SFA Maintenance');
  await actions().waitFor();
  await treeNode('Send Quote').click();
  const name = field(actions(), 'Action Name').locator('input');
  await waitForValue('TUniFActions', 'Send Quote');
  await name.fill('Send Quote <b>v2</b>');
  await actions().getByRole('button', { name: 'Submit', exact: true }).click();
  await treeNode('Send Quote <b>v2</b>').waitFor();
  await shot('sfa-01-actions');
});

test('the template tab inserts a field by double click and folds its lists', async () => {
  await treeNode('Thank-you Email').click();
  await tab(actions(), 'Edit Template').click();
  const memo = actions().locator('.z-htmlmemo textarea');
  await page.waitForFunction(() => /Dear \[N_SAL\]/.test(document.querySelector('.z-form[data-form="TUniFActions"] .z-htmlmemo textarea')?.value || ''));
  const customerFields = actions().locator('.z-fpanel', { hasText: 'Customer Fields' });
  await customerFields.locator('option', { hasText: /^First Name$/ }).dblclick();
  await page.waitForFunction(() => /\[N_FIRST\]$/.test(document.querySelector('.z-form[data-form="TUniFActions"] .z-htmlmemo textarea').value));
  await shot('sfa-01b-template');
  await customerFields.locator('.z-fcollapse').click();
  await customerFields.locator('select').waitFor({ state: 'detached' });
  await tab(actions(), 'Edit Action').click();
});

test('Visualize draws the flowchart with the served library', async () => {
  await actions().getByRole('button', { name: 'Visualize', exact: true }).click();
  const visualizer = form('TUniFVisualize');
  await visualizer.waitFor();
  const frame = visualizer.frameLocator('iframe.z-pageframe');
  await frame.locator('svg').first().waitFor({ timeout: 30000 });
  assert.ok(await frame.locator('svg').first().textContent().then((t) => t.includes('Send Quote <b>v2</b>')));
  assert.deepEqual(outside, []);
  await shot('sfa-02-visualizer');
  await closeForm(visualizer);
  await closeForm(actions());
});

test('My Calls: a double click opens the outcomes, Process records one', async () => {
  await menu(hub(), 'Customer');
  const customers = form('TUniFormCustomer');
  await contextMenu(customers.locator('.z-grid td', { hasText: 'Acme Health Systems' }).first(), 'My Calls');
  const calls = form('TUniFMyCalls');
  await calls.waitFor();
  const row = calls.locator('.z-grid tr', { hasText: 'Acme Health Systems' }).first();
  await row.locator('td[data-col="2"]').dblclick();
  const picker = form('TUniFActionPicker');
  await picker.waitFor();
  await picker.getByRole('button', { name: 'Process', exact: true }).first().click();
  await picker.waitFor({ state: 'detached' });
  await calls.waitFor();
  assert.equal(await calls.locator('.z-grid td', { hasText: 'Acme Health Systems' }).count(), 0);
  await shot('sfa-03-my-calls');
  await closeForm(calls);
});

test('Broadcast Email: two ticked customers get the mail', async () => {
  const customers = form('TUniFormCustomer');
  await menu(customers, 'Broadcast Email');
  const mass = form('TUniFMassEvent');
  await mass.waitFor();
  await mass.getByRole('button', { name: 'Select', exact: true }).click();
  await mass.locator('.z-grid td', { hasText: 'Brightline Bank' }).first().waitFor();
  for (const name of ['Acme Health Systems', 'Brightline Bank'])
    await mass.locator('.z-grid tr', { hasText: name }).first().locator('input.z-tick').check();
  await field(mass, 'Action').locator('select').selectOption({ label: 'Thank-you Email' });
  await page.waitForFunction(() => [...document.querySelectorAll('.z-form[data-form="TUniFMassEvent"] select option:checked')]
    .some((o) => o.textContent === 'Thank you for your time'));
  await mass.getByLabel('Test Mode').uncheck();
  await mass.getByRole('button', { name: 'Broadcast', exact: true }).click();
  await message(/Successfully processed: 2 of 2 valid customers\./);
  assert.equal(smtp.mails.length, 2);
  assert.deepEqual(smtp.mails.map((m) => m.to[0]).sort(), ['<contact1@customer.example>', '<contact2@customer.example>']);
  await shot('sfa-04-broadcast');
});
