"""The texts a panel generator writes into the language files, one section per panel.

English and both Chinese files take the generator's texts. Every other language keeps its own
translation of a text; a text it does not have yet comes in English, to be translated (the
language test names it until it is)."""
import glob
import re

DIRECTLY_WRITTEN = ('en_US.xml', 'zh_CN.xml', 'zh_TW.xml')


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def write_section(title, texts, old_section=None):
    """Replaces the section headed <!-- title. --> in every language file with `texts`
    (id -> (English, Simplified Chinese, Traditional Chinese)). `old_section` matches the
    section's old lines where they are not simply the lines up to the next section."""
    for f in glob.glob('data/skin/lang/*.xml'):
        col = 1 if f.endswith('zh_CN.xml') else 2 if f.endswith('zh_TW.xml') else 0
        s = open(f, encoding='utf-8').read()
        kept = {} if f.endswith(DIRECTLY_WRITTEN) else dict(
            re.findall(r'    <Text id="([^"]*)">([^\n]*)</Text>\n', s))
        pattern = old_section or (r'    <!-- %s\. -->\n(    <Text id="[^\n]*\n)*?(?=    <!--|</Language>)'
                                  % re.escape(title))
        s = re.sub(pattern, '', s)
        lines = "".join('    <Text id="%s">%s</Text>\n' % (i, kept[i] if i in kept else esc(v[col]))
                        for i, v in texts.items())
        s = s.replace('</Language>', '    <!-- %s. -->\n' % title + lines + '</Language>')
        open(f, 'w', encoding='utf-8').write(s)
