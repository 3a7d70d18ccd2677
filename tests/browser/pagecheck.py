#!/usr/bin/python3
"""Opens exported pages in headless Chromium and reports what a reader would see.

usage: pagecheck.py SCREENSHOT_DIR PAGE.html [PAGE.html ...]

Chromium is driven over its DevTools pipe (file descriptors 3 and 4), so nothing but the
browser itself is needed. For each page one JSON object is printed on its own line: the page,
every image with its natural width, the boxes of sent and received bubbles, the text left in
the bubbles (emoji shown as pictures are not text) and its lines as a reader sees them, every
link, how many scripts the page compiled, the milliseconds from navigating to the page until
it had loaded and laid out, every audio and film player once it has read its length (or
failed), the links and posters whose file is not there, the media lines saying why, and the
screenshot written.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

CHECK = r"""
(() => {
  const box = e => { const r = e.getBoundingClientRect();
                     return {left: r.left, right: r.right, top: r.top, width: r.width}; };
  const images = Array.from(document.images).map(i => ({src: i.getAttribute('src'),
      alt: i.getAttribute('alt'), complete: i.complete, naturalWidth: i.naturalWidth,
      naturalHeight: i.naturalHeight}));
  const sent = Array.from(document.querySelectorAll('.main-right, .main-right-imsg')).map(box);
  const received = Array.from(document.querySelectorAll('.main-left')).map(box);
  const bubbleTexts = Array.from(document.querySelectorAll('td.mid-c')).map(c => c.textContent);
  // A bubble's lines as its markup breaks them: innerText would depend on which bubbles the
  // browser has laid out yet (they are laid out only on screen), so the breaks are read instead.
  const cells = document.querySelectorAll('td.mid-c');
  const linesOf = c => { const copy = c.cloneNode(true);
                         copy.querySelectorAll('br').forEach(b => b.replaceWith('\u2028'));
                         return copy.textContent.replace(/[ \t\r\n]+/g, ' ').replace(/ ?\u2028 ?/g, '\n'); };
  const bubbleLines = Array.from(cells).map(linesOf);
  const links = Array.from(document.links).map(a => ({href: a.getAttribute('href'), text: a.textContent,
      rel: a.getAttribute('rel') || ''}));
  const emojiImages = images.filter(i => /Emoji_files|image\/(smiles|flowers|bells|cars|numbers)_/
      .test(i.src || '')).length;
  return {title: document.title, images, sent, received, bubbleTexts, bubbleLines, links, emojiImages,
          scriptElements: document.scripts.length,
          width: document.documentElement.scrollWidth,
          height: document.documentElement.scrollHeight};
})()
"""

# Waits until every player has read its file's length or given up, then reports each player,
# named by the original linked beside it, and every link and poster as the browser resolved it.
MEDIA = r"""
(async () => {
  const players = Array.from(document.querySelectorAll('audio, video'));
  await Promise.all(players.map(m => (m.readyState >= 1 || m.error) ? null : new Promise(done => {
      m.addEventListener('loadedmetadata', done, {once: true});
      m.addEventListener('error', done, {once: true});
      setTimeout(done, 15000); })));
  const media = players.map(m => {
      const link = m.parentElement ? m.parentElement.querySelector('a[href]') : null;
      return {tag: m.tagName.toLowerCase(), src: m.getAttribute('src'), name: link ? link.textContent : '',
              readyState: m.readyState, duration: isFinite(m.duration) ? m.duration : -1,
              error: m.error ? m.error.code : 0, videoWidth: m.videoWidth || 0,
              videoHeight: m.videoHeight || 0}; });
  const targets = Array.from(document.querySelectorAll('a[href]')).map(a => a.href)
      .concat(Array.from(document.querySelectorAll('video[poster]')).map(v => v.poster));
  const problems = Array.from(document.querySelectorAll('.media-problem, .media-note')).map(p =>
      ({name: (p.parentElement.querySelector('a[href]') || {}).textContent || '', text: p.textContent}));
  return {media, targets, problems};
})()
"""


def missing_targets(urls):
    """The file links among urls whose file is not there."""
    missing = []
    for url in urls:
        parsed = urllib.parse.urlparse(url)
        if parsed.scheme == 'file' and not os.path.exists(urllib.parse.unquote(parsed.path)):
            missing.append(url)
    return missing


class Browser:
    def __init__(self, binary):
        self.profile = tempfile.mkdtemp(prefix='pagecheck-profile-')
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = [binary, '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--hide-scrollbars', '--user-data-dir=' + self.profile,
                '--remote-debugging-pipe', 'about:blank']
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')

        def child_fds():
            # Through fresh copies, so neither end lands on 3 or 4 still closed on exec.
            reading, writing = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.process = subprocess.Popen(args, preexec_fn=child_fds, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=open(os.environ.get("PAGECHECK_LOG", os.devnull), "w"),
                                        close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b''
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        return self.wait(lambda m: m.get('id') == self.next_id)

    def wait(self, wanted, timeout=30):
        deadline = time.time() + timeout
        while True:
            for index, message in enumerate(self.events):
                if wanted(message):
                    del self.events[index]
                    if 'error' in message:
                        raise RuntimeError(json.dumps(message['error']))
                    return message
            if time.time() > deadline:
                raise TimeoutError('no answer from the browser')
            while b'\0' not in self.buffer:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise RuntimeError('the browser closed its pipe')
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b'\0', 1)
            self.events.append(json.loads(raw))

    def close(self):
        try:
            self.send('Browser.close')
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def check_page(browser, page, screenshot_dir):
    target = browser.send('Target.createTarget', {'url': 'about:blank'})['result']['targetId']
    session = browser.send('Target.attachToTarget', {'targetId': target, 'flatten': True})
    session = session['result']['sessionId']
    browser.send('Page.enable', session=session)
    browser.send('Debugger.enable', session=session)
    browser.events = [e for e in browser.events if e.get('method') != 'Debugger.scriptParsed']
    browser.send('Emulation.setDeviceMetricsOverride',
                 {'width': 800, 'height': 600, 'deviceScaleFactor': 1, 'mobile': False},
                 session=session)
    url = 'file://' + os.path.abspath(page)
    started = time.monotonic()
    browser.send('Page.navigate', {'url': url}, session=session)
    browser.wait(lambda m: m.get('method') == 'Page.loadEventFired'
                 and m.get('sessionId') == session)
    scripts = [e['params'].get('url') for e in browser.events
               if e.get('method') == 'Debugger.scriptParsed' and e.get('sessionId') == session]
    result = browser.send('Runtime.evaluate', {'expression': CHECK, 'returnByValue': True},
                          session=session)['result']['result']['value']
    # The check asks for boxes, so the page is laid out by the time it answers.
    opened = (time.monotonic() - started) * 1000
    media = browser.send('Runtime.evaluate', {'expression': MEDIA, 'returnByValue': True,
                                              'awaitPromise': True},
                         session=session)['result']['result']['value']
    result.update(media)
    result['missingTargets'] = missing_targets(media['targets'])
    height = max(600, min(int(result['height']), 8000))
    browser.send('Emulation.setDeviceMetricsOverride',
                 {'width': 800, 'height': height, 'deviceScaleFactor': 1, 'mobile': False},
                 session=session)
    shot = browser.send('Page.captureScreenshot', {'format': 'png'}, session=session)
    # Pages of one name (every conversation's Messages.html, the start page and the conversation
    # index) are told apart by their folder.
    stem = os.path.splitext(os.path.basename(page))[0]
    name = (stem if stem not in ('Messages', 'index') else os.path.basename(os.path.dirname(page)) + ' - ' + stem) + '.png'
    os.makedirs(screenshot_dir, exist_ok=True)
    screenshot = os.path.join(screenshot_dir, name)
    with open(screenshot, 'wb') as out:
        out.write(base64.b64decode(shot['result']['data']))
    browser.send('Target.closeTarget', {'targetId': target})
    result.update({'page': page, 'openMs': round(opened), 'scriptsCompiled': len(scripts), 'scriptUrls': scripts,
                   'screenshot': screenshot})
    return result


def main():
    binary = shutil.which('chromium') or shutil.which('chromium-browser')
    if not binary:
        sys.exit('pagecheck: chromium is not installed (Debian package "chromium"; ./run installs it)')
    browser = Browser(binary)
    try:
        for page in sys.argv[2:]:
            print(json.dumps(check_page(browser, page, sys.argv[1])), flush=True)
    finally:
        browser.close()


if __name__ == '__main__':
    main()
