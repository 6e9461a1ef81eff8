#include "Shell/ChatPage.h"

namespace ChatPage {

namespace {

const char* const firstHalf = R"HTML(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Chat with your Tuftkins</title>
<style>
:root { --bg:#f3f6ef; --panel:#fff; --text:#1f2a22; --muted:#5c6b5f; --line:#d5dfd2; --accent:#3f7d4e;
  --user:#3f7d4e; --userText:#fff; --tuft:#eef3ea; --warn:#a3561f; }
@media (prefers-color-scheme: dark) {
  :root { --bg:#141b16; --panel:#1c251f; --text:#e4ece3; --muted:#9db0a1; --line:#2e3b31; --accent:#7cc48f;
    --user:#2f6b3f; --userText:#f2fff4; --tuft:#243028; --warn:#f0a35f; }
}
* { box-sizing: border-box; }
html, body { margin:0; height:100%; background:var(--bg); color:var(--text);
  font: 15px/1.4 system-ui, sans-serif; }
#app { display:grid; grid-template-columns: 240px 1fr; height:100vh; }
#side { background:var(--panel); border-right:1px solid var(--line); padding:12px; overflow:auto; }
#main { display:flex; flex-direction:column; min-height:0; }
@media (max-width: 640px) {
  #app { grid-template-columns: 1fr; grid-template-rows: 42% 58%; }
  #side { border-right:none; border-bottom:1px solid var(--line); }
}
h2 { font-size:16px; margin:0 0 8px; }
.who { display:flex; gap:8px; align-items:center; width:100%; text-align:left; background:none; color:inherit;
  border:2px solid transparent; border-radius:10px; padding:4px; cursor:pointer; font:inherit; }
.who.sel { border-color:var(--accent); }
.who img { width:44px; height:44px; image-rendering:pixelated; }
.who small, .sub { color:var(--muted); font-size:12px; display:block; }
.tiles { display:grid; grid-template-columns:1fr 1fr; gap:6px; margin:12px 0; }
.tile { background:var(--bg); border:1px solid var(--line); border-radius:8px; padding:6px; }
.tile b { display:block; font-size:18px; }
.tile span { color:var(--muted); font-size:12px; }
details label { display:block; font-size:12px; color:var(--muted); margin-top:8px; }
input { width:100%; padding:6px; border:1px solid var(--line); border-radius:6px; background:var(--bg);
  color:var(--text); font:inherit; }
button.act { margin-top:6px; padding:5px 10px; border-radius:6px; border:1px solid var(--line);
  background:var(--panel); color:var(--text); cursor:pointer; font:inherit; }
#status { font-size:12px; margin-top:8px; overflow-wrap:anywhere; }
#status .on { color:var(--accent); }
#status .warn { color:var(--warn); display:block; }
#status .kept { display:block; }
details label.check { display:flex; gap:6px; align-items:center; }
label.check input { width:auto; }
header { display:flex; gap:10px; align-items:center; padding:10px 14px; border-bottom:1px solid var(--line);
  background:var(--panel); }
header img { width:40px; height:40px; image-rendering:pixelated; }
#log { flex:1; overflow:auto; padding:14px; display:flex; flex-direction:column; gap:8px; }
.msg { max-width:min(560px, 80%); padding:8px 12px; border-radius:14px; white-space:pre-wrap;
  overflow-wrap:anywhere; }
.msg.user { align-self:flex-end; background:var(--user); color:var(--userText); }
.msg.tuft { align-self:flex-start; background:var(--tuft); }
.msg.wait { color:var(--muted); font-style:italic; }
.hint { color:var(--muted); }
.sugg button { margin:4px 4px 0 0; }
form { display:flex; gap:8px; padding:10px 14px; border-top:1px solid var(--line); background:var(--panel); }
form input { flex:1; }
</style>
</head>
<body>
<div id="app">
<aside id="side">
  <h2>Your Tuftkins</h2>
  <div id="list"></div>
  <div class="tiles" id="tiles"></div>
  <details>
    <summary>Settings</summary>
    <label for="me">What should they call you?</label>
    <input id="me" maxlength="30" placeholder="Your name">
    <label for="nick">Nickname for this Tuftkin</label>
    <input id="nick" maxlength="24" placeholder="Leave empty for its real name">
    <button class="act" id="save" type="button">Save</button>
    <button class="act" id="forget" type="button">Forget this chat</button>
    <label for="key">Anthropic API key (stored in your desktop keyring)</label>
    <input id="key" type="password" autocomplete="off" placeholder="sk-ant-…">
    <label class="check" id="fileChoice" hidden><input id="keyInFile" type="checkbox"> Keep it in a file only you can read</label>
    <button class="act" id="saveKey" type="button">Save key</button>
    <button class="act" id="removeKey" type="button">Remove key</button>
    <div id="status"></div>
  </details>
</aside>
<section id="main">
  <header><img id="face" alt=""><div><b id="title"></b><span class="sub" id="about"></span></div></header>
  <div id="log" aria-live="polite"></div>
  <form id="form"><label for="msg" hidden>Message</label>
    <input id="msg" maxlength="800" placeholder="Say something…" aria-label="Message" autocomplete="off">
    <button class="act" type="submit">Send</button></form>
</section>
</div>
<script>
const pics = )HTML";

const char* const secondHalf = R"HTML(;
const $ = (id) => document.getElementById(id);
let target = decodeURIComponent(location.hash.slice(1));
let state = null;
let waiting = false;
let shown = [];
let keyProblem = '';

async function post(path, body) {
  const r = await fetch(path, { method: 'POST', headers: { 'X-Tuftkins': '1', 'Content-Type': 'text/plain' },
                                body: body || '' });
  return r.json();
}

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function current() {
  if (!state || !state.tuftkins.length) return null;
  return state.tuftkins.find((t) => t.id === target) || state.tuftkins[0];
}

async function load() {
  state = await post('/chat/state?name=' + encodeURIComponent(target));
  if (!target) target = state.target;
  shown = state.history.slice();
  draw();
}

function tile(value, label) {
  const t = el('div', 'tile');
  t.append(el('b', '', value), el('span', '', label));
  return t;
}

function bubble(role, text) {
  $('log').append(el('div', 'msg ' + (role === 'user' ? 'user' : 'tuft'), text));
}

function draw() {
  const who = current();
  const list = $('list');
  list.replaceChildren();
  for (const t of state.tuftkins) {
    const b = el('button', 'who' + (who && t.id === who.id ? ' sel' : ''));
    b.type = 'button';
    const img = el('img');
    img.alt = '';
    if (pics[t.id]) img.src = pics[t.id];
    const words = el('div');
    words.append(el('b', '', t.nick || t.name), el('small', '', t.bond + ' · ' + t.doing));
    b.append(img, words);
    b.onclick = () => { target = t.id; location.hash = t.id; load(); };
    list.append(b);
  }
  const d = state.day;
  $('tiles').replaceChildren(tile(d.focus + ' min', 'Focused today'), tile(d.streak + ' days', 'Streak'),
    tile(String(d.plants), 'Grown today'), tile(d.seeds + '/' + d.seedsTotal, 'Seed book'),
    tile(String(d.claude), 'Claude tasks'), tile(String(state.tuftkins.length), 'Out now'));
  if (!$('me').value) $('me').value = state.me;
  if (document.activeElement !== $('nick')) $('nick').value = who ? who.nick : '';
  const status = $('status');
  status.replaceChildren();
  if (state.ai) status.append(el('span', 'on', 'AI replies are on (Claude).'));
  else status.append(el('span', '', 'No key: they answer with built-in lines (and can still start a focus session, garden, dance…).'));
  if (state.keyNote) status.append(el('span', 'warn', '⚠︎ ' + state.keyNote));
  if (state.keyFile) status.append(el('span', 'kept', 'The key is kept in ' + state.keyFile + ', readable only by you.'));
  if (keyProblem) status.append(el('span', 'warn', '⚠︎ ' + keyProblem));
  // Without a keyring the key lasts this run, unless the user keeps it in a file.
  $('fileChoice').hidden = !state.keyNote && !state.keyFile;
  if (state.problem) status.append(el('span', 'warn', '⚠︎ ' + state.problem));
  const log = $('log');
  log.replaceChildren();
  if (!who) {
    $('title').textContent = '';
    $('about').textContent = '';
    $('face').removeAttribute('src');
    log.append(el('div', 'hint', 'No Tuftkins are out. Add one from the Tuftkins menu (Add a Tuftkin).'));
    return;
  }
  target = who.id;
  const name = who.nick || who.name;
  $('title').textContent = name;
  $('about').textContent = who.element + ' · ' + who.familyName + ' · ' + who.bond;
  if (pics[who.id]) $('face').src = pics[who.id]; else $('face').removeAttribute('src');
  if (!shown.length) {
    log.append(el('div', 'hint', 'Say hi to ' + name +
      '! It knows how your day is going and can help you focus, garden, or just keep you company.'));
    const s = el('div', 'sugg');
    for (const text of ['How was my day?', 'Help me focus', 'Let’s garden', 'Tell me about yourself']) {
      const b = el('button', 'act', text);
      b.type = 'button';
      b.onclick = () => send(text);
      s.append(b);
    }
    log.append(s);
  }
  for (const m of shown) bubble(m.role, m.text);
  if (waiting) log.append(el('div', 'msg tuft wait', name + ' is thinking…'));
  log.scrollTop = log.scrollHeight;
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

async function send(raw) {
  const text = (raw || '').trim();
  if (!text || waiting || !state) return;
  // The answer is recognised by the species' answer counter, which keeps
  // growing when the history is already at its limit.
  const before = state.answers;
  const asked = target;
  shown.push({ role: 'user', text: text });
  waiting = true;
  draw();
  const sent = await post('/chat/send?name=' + encodeURIComponent(asked), text);
  if (sent.ok) {
    for (let i = 0; i < 40; i++) {
      await pause(900);
      const s = await post('/chat/state?name=' + encodeURIComponent(asked));
      if (s.answers > before) { state = s; break; }
    }
  }
  waiting = false;
  await load();
}

$('form').onsubmit = (e) => { e.preventDefault(); const v = $('msg').value; $('msg').value = ''; send(v); };
$('save').onclick = async () => {
  await post('/chat/me', $('me').value);
  await post('/chat/nick?name=' + encodeURIComponent(target), $('nick').value);
  load();
};
$('forget').onclick = async () => { await post('/chat/forget?name=' + encodeURIComponent(target)); load(); };
$('saveKey').onclick = async () => {
  const key = $('key').value.trim();
  if (key) {
    const inFile = !$('fileChoice').hidden && $('keyInFile').checked;
    const r = await post('/chat/key' + (inFile ? '?file=1' : ''), key);
    keyProblem = r.ok === false ? r.error : '';
  }
  $('key').value = '';
  load();
};
$('removeKey').onclick = async () => { keyProblem = ''; await post('/chat/key?remove=1'); load(); };
load();
setInterval(() => { if (!waiting) load(); }, 8000);
</script>
</body>
</html>
)HTML";

}  // namespace

std::string html(const std::string& picsJson)
{
    return std::string(firstHalf) + picsJson + secondHalf;
}

}  // namespace ChatPage
