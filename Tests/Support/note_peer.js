#!/usr/bin/env node
// The other end of a screen link, as the companion pages do it: seals and
// opens notes with Node's own crypto, so the app's sealing is checked
// against an independent implementation.
//
//   note_peer.js seal <secret> <room> <plaintext>   prints the envelope
//   note_peer.js open <secret> <room> <envelope>    prints the plaintext, or exits 1
//   note_peer.js publish <relay> <secret> <room> <plaintext>   seals and publishes
'use strict';
const crypto = require('crypto');

const SALT = 'tuftkins-link-note-v1';

function noteKey(secret, room) {
  return Buffer.from(crypto.hkdfSync('sha256', Buffer.from(secret, 'utf8'), Buffer.from(SALT, 'utf8'),
    Buffer.from(room, 'utf8'), 32));
}

function seal(plain, key, room) {
  const nonce = crypto.randomBytes(12);
  const cipher = crypto.createCipheriv('aes-256-gcm', key, nonce);
  cipher.setAAD(Buffer.from(room, 'utf8'));
  const body = Buffer.concat([cipher.update(Buffer.from(plain, 'utf8')), cipher.final(), cipher.getAuthTag()]);
  return JSON.stringify({ c: body.toString('base64'), n: nonce.toString('base64'), v: 2 });
}

function open(text, key, room) {
  let env;
  try { env = JSON.parse(text); } catch (e) { return null; }
  if (!env || env.v !== 2 || typeof env.n !== 'string' || typeof env.c !== 'string') return null;
  const nonce = Buffer.from(env.n, 'base64');
  const body = Buffer.from(env.c, 'base64');
  if (nonce.length !== 12 || body.length < 16) return null;
  try {
    const decipher = crypto.createDecipheriv('aes-256-gcm', key, nonce);
    decipher.setAAD(Buffer.from(room, 'utf8'));
    decipher.setAuthTag(body.subarray(body.length - 16));
    return Buffer.concat([decipher.update(body.subarray(0, body.length - 16)), decipher.final()]).toString('utf8');
  } catch (e) {
    return null;
  }
}

module.exports = { noteKey, seal, open };

if (require.main === module) {
  const [cmd, secret, room, text] = process.argv.slice(2);
  const key = cmd === 'publish' ? null : noteKey(secret, room);
  if (cmd === 'seal') {
    process.stdout.write(seal(text, key, room));
  } else if (cmd === 'open') {
    const plain = open(text, key, room);
    if (plain === null) process.exit(1);
    process.stdout.write(plain);
  } else if (cmd !== 'publish') {
    process.stderr.write('usage: note_peer.js seal|open <secret> <room> <text>\n');
    process.exit(2);
  }
}

// The note as a page sends it: stamped with the time it is sealed ("t",
// whole seconds since 1970), so that a copy the relay hands out much later
// is told from a fresh one.
function stamped(text) {
  const note = JSON.parse(text);
  if (!('t' in note)) note.t = Math.floor(Date.now() / 1000);
  return JSON.stringify(note);
}

module.exports.stamped = stamped;

// note_peer.js publish <relay base> <secret> <room> <plaintext>
//   stamps and seals the note and publishes it on the room's topic, as the other screen does.
if (require.main === module && process.argv[2] === 'publish') {
  const [base, secret, room, text] = process.argv.slice(3);
  const body = seal(stamped(text), noteKey(secret, room), room);
  const url = new URL(base + '/tuftkins-room-' + room);
  const req = require('http').request(url, { method: 'POST', headers: { 'Content-Type': 'text/plain' } },
    (res) => { res.resume(); res.on('end', () => process.exit(res.statusCode === 200 ? 0 : 1)); });
  req.on('error', () => process.exit(1));
  req.end(body);
}
