"""The page of a learner's run: one HTML file that opens from the disk, made
of the pages' own files (pages/page.html, page.css and the shared modules
in the order pages/CMakeLists.txt joins them, then pages/learner.js, with
pages/learner-body.html as its body) and of the page's trace (TRACE, in
doc/trace.md's last section), which write_page makes from the
judge's facts (learner/judge.py --json) and the traced runs of the learner's
build (doc/learner-trace.md), one per program.

    write_page(out_path, facts, traces)

The trace is where every fact of a step is worked out: the memory of each
step replayed from the tracer's changes, the tree from bvs (or the list from
L) by the nodes' links, the blocks reached from nowhere apart, the walk's
cells from their top, each node's column and row, each pointer named by the
block it points into, in both languages, and the first difference with the
program's structure beside. The page's script only lays it out.
"""

import html
import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGES = os.path.join(ROOT, 'pages')

MOST_TEXT = 48  # the characters of a value shown as gdb writes it
# A key never stored: the harness's filling bytes 0xA5 read as an int32,
# drawn short (its full value in the variables and in the node's title).
FILL_KEY = str(0xA5A5A5A5 - (1 << 32))
FILL_DRAWN = FILL_KEY[:3] + '…'
NULL, RELEASED, NO_BLOCK = -1, -2, -3  # what a link holds that is no live block's start
ORDINALS = {2: ('second', 'druhý'), 3: ('third', 'třetí'), 4: ('fourth', 'čtvrtý')}
PHASES = {
    'empty': ("the empty {kind}'s listing", 'výpis prázdného {kind_cs}'),
    'insert': ('inserting {key}', 'vkládání {key}'),
    'refused': ('the refused insertion of {key}', 'odmítnuté vložení {key}'),
    'listing': ('the listing', 'výpis'),
    'walk': ('the walk (print_tree)', 'průchod (print_tree)'),
    'release': ('the release', 'uvolnění'),
    'end': ('the end', 'konec'),
}
KINDS = {'tree_node': ('node', 'uzel', 'uzlu'), 'list_item': ('item', 'prvek', 'prvku'),
         'stack_item': ('cell', 'buňka', 'buňky')}


def both(en, cs):
    return {'en': en, 'cs': cs}


def capital(text):
    return text[:1].upper() + text[1:]


# ---------------------------------------------------------------- the blocks

class Blocks:
    """The run's blocks: which is live at a step, what each is (its type
    by its size, its label by the insertion that allocated it, as the judge
    names blocks), and where an address points."""

    def __init__(self, trace):
        self.trace = trace
        self.list = trace['blocks']
        self.types = trace.get('types', {})
        self.fields = trace.get('fields', {})
        self.by_address = {}
        for index, block in enumerate(self.list):
            self.by_address.setdefault(block['address'], []).append(index)
        self.labels = [self.label_of(block) for block in self.list]

    def type_of(self, index):
        return self.types.get(str(self.list[index]['size']))

    def live(self, index, step):
        block = self.list[index]
        return block['allocated'] <= step and (block['released'] is None or step < block['released'])

    def phase_at(self, step):
        at = None
        for index, phase in enumerate(self.trace['phases']):
            if phase['step'] <= step:
                at = index
        return at

    def label_of(self, block):
        """The judge's name of a block allocated in an insertion: its key, "the
        second 36" for a second equal key; else None."""
        at = self.phase_at(block['allocated'])
        if at is None or self.trace['phases'][at]['phase'] != 'insert':
            return None
        key = self.trace['phases'][at]['key']
        earlier = sum(1 for p in self.trace['phases'][:at] if p['phase'] == 'insert' and p['key'] == key)
        return label_name(key, earlier + 1)

    def at(self, address, step):
        """The block address points into at step, and its offset: (index,
        offset, live), or None."""
        found = None
        for index, block in enumerate(self.list):
            if block['allocated'] > step:
                continue
            if block['address'] <= address < block['address'] + block['size']:
                live = self.live(index, step)
                if live:
                    return index, address - block['address'], True
                found = (index, address - block['address'], False)
        return found

    def start(self, address, step, kind):
        """A link as the drawing holds it: the live block of type kind it
        starts, or NULL, RELEASED, NO_BLOCK."""
        if address == 0:
            return NULL
        for index in self.by_address.get(address, []):
            if self.live(index, step) and self.type_of(index) == kind:
                return index
        where = self.at(address, step)
        return RELEASED if where is not None and not where[2] else NO_BLOCK


def label_name(key, nth):
    return str(key) if nth == 1 else 'the %s %d' % (ORDINALS.get(nth, ('%dth' % nth,))[0], key)


def label_words(label):
    """A label in both languages: "36", "the second 36" / "36 (druhý)"."""
    if label is None:
        return both('', '')
    words = label.split()
    if len(words) == 1:
        return both(label, label)
    nth = {v[0]: v[1] for v in ORDINALS.values()}.get(words[1], words[1].replace('th', '.'))
    return both(label, '%s (%s)' % (words[2], nth))


# ---------------------------------------------------------------- the memory

class Memory:
    """Each live block's fields at a step, replayed from the steps' changes."""

    def __init__(self):
        self.values = {}
        self.root_value = None

    def apply(self, step):
        """A step's changes: its blocks' fields, and the root's value."""
        for address, fields in step.get('memory', {}).items():
            self.values[address] = fields
        if step.get('root') is not None:
            self.root_value = step['root']

    def fields(self, blocks, index):
        return self.values.get(str(blocks.list[index]['address']))

    def root(self):
        """The value of bvs or L, None where the trace does not say."""
        return self.root_value


def field_of(blocks, index, memory, name):
    kind = blocks.type_of(index)
    values = memory.fields(blocks, index)
    if kind is None or not isinstance(values, list):
        return None
    for at, (field, _offset, _what) in enumerate(blocks.fields.get(kind, [])):
        if field == name and at < len(values):
            return values[at]
    return None


# ---------------------------------------------------------------- the structures

def drawn_node(node):
    """A node of a shape, and where its key is the filling bytes (a key
    never stored), the key as drawn, shorter, its ninth element."""
    return node + [FILL_DRAWN] if node[1] == FILL_KEY else node


def tree_shape(blocks, memory, step):
    """The tree at step: from bvs by the nodes' links, then the live nodes
    reached from nowhere, apart; each node [block, key, left, right, column,
    row, apart, label], its sons a block or NULL, RELEASED, NO_BLOCK; and the
    walk's cells from the top, [block, node]."""
    nodes = [i for i in range(len(blocks.list))
             if blocks.live(i, step) and blocks.type_of(i) == 'tree_node']
    sons = {}
    for i in nodes:
        sons[i] = tuple(blocks.start(field_of(blocks, i, memory, side) or 0, step, 'tree_node')
                        for side in ('lchild', 'rchild'))
    root_address = memory.root()
    if root_address is None:  # a trace without bvs: the node no node links to
        linked = {s for pair in sons.values() for s in pair}
        tops = [i for i in nodes if i not in linked]
        root = tops[0] if tops else NULL
    else:
        root = blocks.start(root_address, step, 'tree_node')
    placed = {}
    rows = []

    def visit(node, depth, apart):
        if node < 0 or node in placed:
            return
        placed[node] = None
        visit(sons[node][0], depth + 1, apart)
        placed[node] = len(rows)
        rows.append([node, depth, apart])
        visit(sons[node][1], depth + 1, apart)
    visit(root, 0, False)
    reached_from = {s for i in nodes if i not in placed for s in sons[i]}
    for i in nodes:
        if i not in placed and i not in reached_from:
            visit(i, 0, True)
    for i in nodes:  # a cycle among the unreached
        visit(i, 0, True)
    drawn = []
    for column, (node, depth, apart) in enumerate(rows):
        key = field_of(blocks, node, memory, 'key')
        drawn.append(drawn_node([node, '?' if key is None else str(key), sons[node][0], sons[node][1], column,
                                 depth, apart, blocks.labels[node]]))
    return {'root': root, 'nodes': drawn, 'cells': stack_cells(blocks, memory, step)}


def stack_cells(blocks, memory, step):
    cells = [i for i in range(len(blocks.list))
             if blocks.live(i, step) and blocks.type_of(i) == 'stack_item']
    if not cells:
        return []
    below = {i: blocks.start(field_of(blocks, i, memory, 'link') or 0, step, 'stack_item') for i in cells}
    linked = set(below.values())
    order = []
    for top in [i for i in cells if i not in linked] or cells[:1]:
        at = top
        while at >= 0 and at not in order:
            order.append(at)
            at = below[at]
    order += [i for i in cells if i not in order]
    return [[i, blocks.start(field_of(blocks, i, memory, 'node') or 0, step, 'tree_node')] for i in order]


def list_shape(blocks, memory, step):
    """The list at step from L: each item [block, key, -1, link, column, row,
    apart, label], the items reached from nowhere after them, apart, in
    the row beneath."""
    items = [i for i in range(len(blocks.list))
             if blocks.live(i, step) and blocks.type_of(i) == 'list_item']
    links = {i: blocks.start(field_of(blocks, i, memory, 'link') or 0, step, 'list_item') for i in items}
    head_address = memory.root()
    if head_address is None:
        linked = set(links.values())
        tops = [i for i in items if i not in linked]
        head = tops[0] if tops else NULL
    else:
        head = blocks.start(head_address, step, 'list_item')
    order = []
    reached = set()
    at = head
    while at >= 0 and at not in reached:  # a list in a circle: each item once
        order.append((at, False))
        reached.add(at)
        at = links[at]
    linked = {links[i] for i in items if i not in reached}
    for start in [i for i in items if i not in reached and i not in linked] + items:
        at = start
        while at >= 0 and at not in reached:
            order.append((at, True))
            reached.add(at)
            at = links[at]
    drawn = []
    for column, (item, apart) in enumerate(order):
        key = field_of(blocks, item, memory, 'key')
        drawn.append(drawn_node([item, '?' if key is None else str(key), NULL, links[item], column,
                                 1 if apart else 0, apart, blocks.labels[item]]))
    return {'root': head, 'nodes': drawn, 'cells': []}


def theirs_shape(kind, structure, phase):
    """The program's structure after a phase (the judge's facts), drawn as
    the learner's is: its nodes by their labels. None (the empty listing,
    the release, the end): no node, the root NULL in the empty one's
    listing, released after the release."""
    if structure is None:
        return {'root': NULL if phase == 'empty' else RELEASED, 'nodes': [], 'cells': []}
    if kind == 'tree':
        sons = structure['sons']
        index = {label: n for n, label in enumerate(sons)}
        rows = []

        def visit(label, depth):
            if label is None or label not in index or any(r[0] == label for r in rows):
                return
            left, right = sons[label]
            visit(left, depth + 1)
            rows.append((label, depth))
            visit(right, depth + 1)
        visit(structure['root'], 0)
        code = lambda label: NULL if label is None else index.get(label, NO_BLOCK)
        nodes = [[index[label], label.split()[-1], code(sons[label][0]), code(sons[label][1]), column,
                  depth, False, label] for column, (label, depth) in enumerate(rows)]
        return {'root': code(structure['root']), 'nodes': nodes, 'cells': []}
    items = structure['items']
    nodes = [[n, label.split()[-1], NULL, n + 1 if n + 1 < len(items) else NULL, n, 0, False, label]
             for n, label in enumerate(items)]
    return {'root': 0 if items else NULL, 'nodes': nodes, 'cells': []}


def tree_places(shape):
    """Each label's place in a tree: (parent's label, side), the root's
    (None, 'root'); None for a list."""
    labels = {n[0]: n[7] for n in shape['nodes']}
    places = {}
    for n in shape['nodes']:
        if n[6]:
            continue
        for side, son in (('left', n[2]), ('right', n[3])):
            if son in labels:
                places[labels[son]] = (n[7], side)
    for n in shape['nodes']:
        if not n[6] and n[0] == shape['root']:
            places[n[7]] = (None, 'root')
    return places


def differing(kind, mine, theirs):
    """The labels whose place differs between the two structures."""
    if mine is None or theirs is None:
        return []
    if kind == 'tree':
        a, b = tree_places(mine), tree_places(theirs)
    else:
        a = {n[7]: n[4] for n in mine['nodes'] if not n[6]}
        b = {n[7]: n[4] for n in theirs['nodes']}
    apart = [n[7] for n in mine['nodes'] if n[6]]
    return sorted({label for label in set(a) | set(b) if a.get(label) != b.get(label)} | set(apart),
                  key=str)


# ---------------------------------------------------------------- words

def kind_words(kind):
    return KINDS.get(kind, ('block', 'blok', 'bloku'))


def block_words(blocks, index, memory, step, case=1):
    """A block named as what it is: "the node of 33", "the cell holding
    node 27", "a block of 8 bytes"; case 2: the Czech genitive."""
    kind = blocks.type_of(index)
    en_kind, cs_kind, cs_of = kind_words(kind)
    cs_name = cs_of if case == 2 else cs_kind
    if kind == 'stack_item':
        node = blocks.start(field_of(blocks, index, memory, 'node') or 0, step, 'tree_node')
        if node >= 0:
            key = field_of(blocks, node, memory, 'key')
            return both('the cell holding node %s' % key, '%s s uzlem %s' % (cs_name, key))
        return both('the cell holding NULL' if node == NULL else 'a cell',
                    '%s s NULL' % cs_name if node == NULL else cs_name)
    label = blocks.labels[index]
    if kind is not None and label is not None:
        words = label_words(label)
        return both('the %s of %s' % (en_kind, words['en']), '%s %s' % (cs_name, words['cs']))
    size = blocks.list[index]['size']
    if kind is not None:
        return both('a %s' % en_kind, cs_name)
    return both('a block of %d bytes' % size, '%s %d B' % ('bloku' if case == 2 else 'blok', size))


def pointer_words(blocks, address, memory, step, globals_):
    """A pointer as the variables' panel reads it."""
    if address == 0:
        return both('NULL', 'NULL')
    for name, at in globals_.items():
        if at == address:
            return both('&' + name, '&' + name)
    where = blocks.at(address, step)
    shown = '0x%x' % address
    if where is None:
        return both('%s, in no block' % shown, '%s, mimo bloky' % shown)
    index, offset, live = where
    if not live:
        was = block_words(blocks, index, memory, blocks.list[index]['released'] - 1)
        if offset:
            return both('%s, offset %d of a released block (it was %s)' % (shown, offset, was['en']),
                        '%s, posun %d v uvolněném bloku (byl to %s)' % (shown, offset, was['cs']))
        return both('%s, a released block (it was %s)' % (shown, was['en']),
                    '%s, uvolněný blok (byl to %s)' % (shown, was['cs']))
    if offset == 0:
        return block_words(blocks, index, memory, step)
    of = block_words(blocks, index, memory, step, 2)
    field = next((f[0] for f in blocks.fields.get(blocks.type_of(index), []) if f[1] == offset), None)
    if field is not None:
        return both('&(%s)->%s' % (of['en'], field), '&%s %s' % (field, of['cs']))
    return both('offset %d of %s' % (offset, of['en']), 'posun %d %s' % (offset, of['cs']))


def variable_words(blocks, variable, memory, step, globals_):
    if 'pointer' in variable:
        words = pointer_words(blocks, variable['pointer'], memory, step, globals_)
    else:
        text = variable.get('text', '')
        if len(text) > MOST_TEXT:  # a struct's or an array's every field
            text = text[:MOST_TEXT - 1] + '…'
        words = both(text, text)
    return [variable['name'], words['en'], words['cs'], variable.get('type', '')]


def pointed(blocks, variables, step):
    """The live blocks the variables point to the start of."""
    found = []
    for variable in variables:
        where = blocks.at(variable['pointer'], step) if variable.get('pointer') else None
        if where is not None and where[1] == 0 and where[2] and where[0] not in found:
            found.append(where[0])
    return found


def phase_words(kind, phase):
    en, cs = PHASES.get(phase['phase'], (phase['phase'], phase['phase']))
    fill = {'kind': kind, 'kind_cs': 'stromu' if kind == 'tree' else 'seznamu', 'key': phase.get('key')}
    if phase['phase'] == 'listing' and kind == 'list':
        en, cs = 'listing the list after {key}', 'výpis seznamu po vložení {key}'
    return both(en.format(**fill), cs.format(**fill))


def place_words(trace, file, line, function=None, case=1):
    """A line of a file, the learner's or the project's; case 6: the Czech
    locative ("na řádku 8")."""
    yours = file == trace['yours']
    en = 'line %d of %s %s' % (line, 'your file' if yours else "the project's", file)
    cs = '%s %d %s %s' % ('řádku' if case == 6 else 'řádek', line,
                          'vašeho souboru' if yours else 'souboru projektu', file)
    if function:
        en += ' (%s)' % function
        cs += ' (%s)' % function
    return both(en, cs)


def end_words(trace, blocks, memory, steps):
    """How the learner's run ended, at its last step."""
    end = trace['end']
    why = end['why']
    if why == 'exit':
        status = '?' if end.get('status') is None else str(end['status'])  # gdb could not tell
        return both('The program has ended: exit status %s.' % status,
                    'Program skončil: návratový kód %s.' % status)
    place = place_words(trace, end['file'], end['line'], None, 6)
    called = both('', '')
    if end['file'] != trace['yours'] and trace['steps']:
        # The project's code faulted: the learner's line that called it.
        mine = [c for c in trace['steps'][-1]['calls'] if c['file'] == trace['yours']]
        if mine:
            called = both(', called from line %d of your file' % mine[-1]['line'],
                          ', volané z řádku %d vašeho souboru' % mine[-1]['line'])
    if why == 'signal':
        address = end.get('address')
        if address is None:
            used = both('', '')
        elif address == 0:
            used = both(': it used the pointer NULL', ': použil ukazatel NULL')
        elif address < 4096:
            used = both(': it used the address 0x%x, a field at offset %d of NULL' % (address, address),
                        ': použil adresu 0x%x, položku s posunem %d od NULL' % (address, address))
        else:
            named = pointer_words(blocks, address, memory, steps - 1, {})
            used = both(': it used %s' % named['en'], ': použil %s' % named['cs'])
        return both('Your run crashed (%s) at %s%s%s.' % (end['signal'], place['en'], called['en'], used['en']),
                    'Váš běh spadl (%s) na %s%s%s.' % (end['signal'], place['cs'], called['cs'], used['cs']))
    if why == 'abort':
        said = end.get('message', '')
        return both('Your run aborted at %s%s.' % (place['en'], ', writing “%s”' % said if said else ''),
                    'Váš běh skončil voláním abort na %s%s.' % (place['cs'], ', s hlášením „%s“' % said if said else ''))
    if why == 'steps':
        return both('Stopped after %d steps at %s: a loop or a recursion that does not end.'
                    % (end['most'], place['en']),
                    'Zastaveno po %d krocích na %s: smyčka nebo rekurze, která nekončí.' % (end['most'], place['cs']))
    if why == 'depth':
        return both('Stopped at a call %d deep at %s: a recursion that does not end.'
                    % (end['most'], place['en']),
                    'Zastaveno u volání v hloubce %d na %s: rekurze, která nekončí.' % (end['most'], place['cs']))
    if why == 'seconds':
        return both('Stopped after %d seconds at %s: a loop or a recursion that does not end.'
                    % (end['most'], place['en']),
                    'Zastaveno po %d s na %s: smyčka nebo rekurze, která nekončí.' % (end['most'], place['cs']))
    if why == 'output':
        return both('The output was cut at %d bytes, written at %s: output that does not end.'
                    % (end['most'], place['en']),
                    'Výstup byl useknut po %d bajtech, zapsaných na %s: výstup, který nekončí.'
                    % (end['most'], place['cs']))
    return both('The run ended (%s).' % why, 'Běh skončil (%s).' % why)


def difference_words(kind, program, phase, mine, theirs, labels):
    """What differs at the first difference, in a few words a language."""
    head = both('Here your run first parts from %s\'s, in this phase: %s.' % (program, phase['en']),
                'Zde se váš běh poprvé rozchází s během programu %s, v této fázi: %s.' % (program, phase['cs']))
    if mine is None or theirs is None or not labels:
        return head, []
    lines = []
    if kind == 'tree':
        a, b = tree_places(mine), tree_places(theirs)

        def where(place):
            if place is None:
                return both('not in the tree', 've stromu není')
            parent, side = place
            if side == 'root':
                return both('the root', 'kořen')
            words = label_words(parent)
            return both('the %s son of %s' % (side, words['en']),
                        '%s syn uzlu %s' % ('levý' if side == 'left' else 'pravý', words['cs']))
        for label in labels[:3]:
            words = label_words(label)
            mine_at, theirs_at = where(a.get(label)), where(b.get(label))
            if any(n[7] == label and n[6] for n in mine['nodes']):
                mine_at = both('reached from no node and not from bvs', 'nevede k němu žádný uzel ani bvs')
            lines.append(both('%s: yours %s; %s\'s %s' % (words['en'], mine_at['en'], program, theirs_at['en']),
                              '%s: u vás %s; v %s %s' % (words['cs'], mine_at['cs'], program, theirs_at['cs'])))
    else:
        def keys(shape, language, apart=False):
            return ', '.join(n[1] for n in shape['nodes'] if n[6] == apart) or \
                ('empty' if language == 'en' else 'prázdný')
        lines.append(both('your list: %s; %s\'s: %s' % (keys(mine, 'en'), program, keys(theirs, 'en')),
                          'váš seznam: %s; seznam programu %s: %s' % (keys(mine, 'cs'), program,
                                                                      keys(theirs, 'cs'))))
        if any(n[6] for n in mine['nodes']):
            lines.append(both('not in your list: %s' % keys(mine, 'en', True),
                              'mimo váš seznam: %s' % keys(mine, 'cs', True)))
    return head, lines


# ---------------------------------------------------------------- the trace

def written_characters(text):
    """For each count of bytes, the characters of the decoded output they
    stand for: a letter of Kamenický and a byte written \\xNN are one
    byte each."""
    at = [0]
    i = 0
    while i < len(text):
        i += 4 if re.match(r'\\x[0-9a-f]{2}', text[i:i + 4]) else 1
        at.append(i)
    return at


def run_trace(program_facts, trace):
    """The page's trace of one program's run."""
    kind = 'tree' if trace['program'] == 'treeprint' else 'list'
    blocks = Blocks(trace)
    memory = Memory()
    globals_ = trace.get('globals', {})
    sources = sorted(trace['sources'], key=lambda name: (name != trace['yours'], name))
    source_index = {name: n for n, name in enumerate(sources)}
    characters = written_characters(trace['output'])
    shapes, shape_index = [], {}
    steps = []
    first = program_facts.get('first')
    first_step = first['step'] if first else -1
    first_shape = None
    marks = []
    for n, phase in enumerate(trace['phases']):
        if n == 0 or phase['step'] != trace['phases'][n - 1]['step']:
            marks.append(dict(step=min(phase['step'], max(0, len(trace['steps']) - 1)),
                              **{k: capital(v) for k, v in phase_words(kind, phase).items()}))
    for index, step in enumerate(trace['steps']):
        memory.apply(step)
        shape = tree_shape(blocks, memory, index) if kind == 'tree' else list_shape(blocks, memory, index)
        key = json.dumps(shape)
        if key not in shape_index:
            shape_index[key] = len(shapes)
            shapes.append(shape)
        if index == first_step:
            first_shape = shape
        phase_at = blocks.phase_at(index)
        phase = phase_words(kind, trace['phases'][phase_at]) if phase_at is not None else both('the start', 'začátek')
        innermost = step['calls'][-1]['function'] if step['calls'] else ''
        place = place_words(trace, step['file'], step['line'], innermost)
        caption = both('%s: %s runs next.' % (capital(phase['en']), place['en']),
                       '%s: %s se provede.' % (capital(phase['cs']), place['cs']))
        steps.append({
            'source': source_index.get(step['file'], -1), 'line': step['line'],
            'frames': ['%s  %s:%d' % (c['function'], c['file'], c['line']) for c in reversed(step['calls'])],
            'function': innermost,
            'variables': [variable_words(blocks, v, memory, index, globals_) for v in step['variables']],
            'written': characters[min(step.get('output', 0), len(characters) - 1)],
            'pointed': pointed(blocks, step['variables'], index),
            'shape': shape_index[key], 'en': caption['en'], 'cs': caption['cs']})
    last = len(steps) - 1
    end = end_words(trace, blocks, memory, len(steps))
    difference = None
    if first is not None and 0 <= first_step <= last:
        phase_facts = program_facts['phases'][first['phase']]
        theirs = theirs_shape(kind, phase_facts.get('structure'), phase_facts['phase'])
        labels = differing(kind, first_shape, theirs)
        phase = phase_words(kind, {'phase': phase_facts['phase'], 'key': phase_facts['key']})
        head, lines = difference_words(kind, trace['program'], phase, first_shape, theirs, labels)
        if trace['end']['why'] != 'exit' and first_step == last:
            lines = [end]  # the run ends there: how, what it left as it was
        judged = program_facts.get('differences') or []
        difference = {'step': first_step, 'theirs': theirs, 'differs': labels, 'en': head['en'],
                      'cs': head['cs'], 'lines': lines, 'judged': judged[0] if judged else ''}
        steps[first_step]['en'] = 'First difference. ' + steps[first_step]['en']
        steps[first_step]['cs'] = 'První rozdíl. ' + steps[first_step]['cs']
        marks.append({'step': first_step, 'en': 'First difference', 'cs': 'První rozdíl'})
    marks.sort(key=lambda m: m['step'])
    unreleased = []
    if trace['end']['why'] == 'exit':
        final = Memory()
        for step in trace['steps']:
            final.apply(step)
        for index, block in enumerate(blocks.list):
            if block['released'] is None:
                words = block_words(blocks, index, final, last)
                at = block.get('at', {})
                unreleased.append({'step': block['allocated'], 'en': words['en'], 'cs': words['cs'],
                                   'at': '%s:%s' % (at.get('file', '?'), at.get('line', '?'))})
    sources_out = [{'name': name, 'yours': name == trace['yours'],
                    'lines': trace['sources'][name].split('\n')} for name in sources]
    for source in sources_out:
        if source['lines'] and source['lines'][-1] == '':
            source['lines'].pop()
    same = both('Your run does what %s does.' % trace['program'],
                'Váš běh dělá totéž co %s.' % trace['program']) if program_facts.get('same') else None
    return {'program': trace['program'], 'kind': kind, 'keys': trace['keys'], 'sources': sources_out,
            'same': same,
            'output': trace['output'], 'end': dict(trace['end'], **end), 'first': difference,
            'unreleased': unreleased, 'blockAddresses': [block['address'] for block in blocks.list],
            'shapes': shapes, 'marks': marks, 'steps': steps}


SHARED = ('en', 'cs', 'frames', 'variables', 'pointed')


def steps_as_rows(run):
    """The steps written shorter: their keys once (stepKeys), each step the
    row of its values (the player makes them objects again), and the values
    many steps share (SHARED: the captions, the calls, the variables) each
    once, in "shared", a step holding its index there, and each call of
    the calls' lists once, in "frameTable" (learner.js puts them back)."""
    if not run['steps']:
        return run
    keys = list(run['steps'][0])
    shared, index = [], {}
    # Each call ("tree_put  mine.cpp:12") once in frameTable, a step's calls
    # the list of their indices: a deep recursion's lists share their calls.
    table, table_index = [], {}

    def frame(text):
        if text not in table_index:
            table_index[text] = len(table)
            table.append(text)
        return table_index[text]

    def once(value):
        key = json.dumps(value, ensure_ascii=False)
        if key not in index:
            index[key] = len(shared)
            shared.append(value)
        return index[key]
    rows = [[once([frame(f) for f in step[k]] if k == 'frames' else step[k]) if k in SHARED else step[k]
             for k in keys] for step in run['steps']]
    return dict(run, stepKeys=keys, steps=rows, shared=shared, sharedKeys=list(SHARED), frameTable=table)


def page_trace(facts, traces):
    runs = [run_trace(program, trace) for program, trace in zip(facts['programs'], traces)]
    file = facts['file']
    programs = ' '.join(run['program'] for run in runs)
    same = all(program['same'] for program in facts['programs'])
    title = both('Your %s, run as %s%s' % (file, programs, '' if same else ': it differs'),
                 'Váš %s spuštěný jako %s%s' % (file, programs, '' if same else ': liší se'))
    page = dict(steps_as_rows(runs[0]), version=1, title=title, file=file,
                yours=facts.get('yours', []), projects=facts.get('projects', []),
                runs=[run['program'] for run in runs])
    page['others'] = {run['program']: steps_as_rows(run) for run in runs[1:]}
    return page


# ---------------------------------------------------------------- the page

def script_without_comment_lines(script):
    """The script or style without the lines that hold a comment alone and
    without the indentation of the others, as the page tools carry it
    (script_without_comment_lines in pages/page_writer.cpp)."""
    kept = []
    comment = []
    for line in script.splitlines(keepends=True):
        stripped = line.lstrip(' \t')
        starts = stripped.startswith('/*')
        if not comment and not starts:
            if not stripped.strip():
                kept.append(line)
            elif not stripped.startswith('//'):
                kept.append(stripped)
            continue
        close = line.find('*/', (len(line) - len(stripped) + 2) if not comment else 0)
        comment.append(line)
        if close < 0:
            continue
        if line[close + 2:].strip():
            kept.extend(comment)
        comment = []
    return ''.join(kept + comment)


def shared_modules():
    """The modules every page shares, in the order pages/CMakeLists.txt joins them."""
    with open(os.path.join(PAGES, 'CMakeLists.txt'), encoding='utf-8') as listing:
        return re.findall(r'page_js=\$\{CMAKE_CURRENT_SOURCE_DIR\}/(\S+\.js)', listing.read())


def read(name):
    with open(os.path.join(PAGES, name), encoding='utf-8') as part:
        return part.read()


def script_json(value):
    """JSON safe inside a script element."""
    return json.dumps(value, ensure_ascii=False, separators=(',', ':')).replace('</', '<\\/') \
        .replace('<!--', '<\\!--').replace('\u2028', '\\u2028').replace('\u2029', '\\u2029')


def make_page(trace):
    shell = read('page.html')
    body = read('learner-body.html')
    marker = '<!-- body -->\n'
    note = body.index('\n') + 1
    at = body.index(marker)
    script = ''.join(read(name) for name in shared_modules() + ['learner.js'])
    listed = []
    for step in trace['steps'][:2000]:
        row = dict(zip(trace['stepKeys'], step))
        listed.append('<li><p lang="en">%s</p><p lang="cs" class="cs">%s</p></li>\n'
                      % tuple(html.escape(trace['shared'][row[k]]) for k in ('en', 'cs')))
    slots = {
        '{{TITLE}}': html.escape(trace['title']['en']),
        '{{TITLE_CS}}': html.escape(trace['title']['cs']),
        '{{NOTE}}': body[note:at],
        '{{BODY}}': body[at + len(marker):],
        '{{STEPS}}': ''.join(listed),
        '{{STYLE}}': script_without_comment_lines(read('page.css')),
        '{{TRACE}}': script_json(trace),
        '{{SCRIPT}}': script_without_comment_lines(script),
        '{{MODULE}}': '',
    }
    return re.sub(r'\{\{[A-Z_]+\}\}', lambda m: slots[m.group(0)], shell)


def write_page(out_path, facts, traces):
    """The page of the learner's run written to out_path: facts the judge's
    (--json, each program's "first" its first difference), traces the
    traced runs in the programs' order. Where LEARNER_PAGE_INPUTS names a
    file, facts and traces are written into it too, as one JSON object
    {"facts", "traces"}: the inputs of a page to look at, or to test on."""
    inputs = os.environ.get('LEARNER_PAGE_INPUTS')
    if inputs:
        with open(inputs, 'w', encoding='utf-8') as out:
            json.dump({'facts': facts, 'traces': traces}, out, ensure_ascii=False)
    page = make_page(page_trace(facts, traces))
    with open(out_path, 'w', encoding='utf-8') as out:
        out.write(page)
