-- Neovim's own language server client on glimt-check --lsp: a document is opened and the
-- diagnostics that Neovim shows are read back, three quick fixes are chosen from its code
-- action menu and applied by Neovim, the mode is changed through the client's settings, and the
-- client is stopped, which must end the server with status 0.
--
-- Run by nvim.sh with GLIMT_CHECK (the program), GLIMT_FILE (a copy of mixed.txt),
-- GLIMT_OFFER (the position encoding the client offers, empty for none) and GLIMT_SYNC
-- ("incremental" or "full").

local function fail(message)
  io.stderr:write('FAIL: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

local function wait_for(what, condition)
  -- A bounded poll of Neovim's event loop: the client's messages are handled meanwhile.
  if not vim.wait(20000, condition, 10) then
    fail('timed out waiting for ' .. what)
  end
end

local function main()
  local offer = os.getenv('GLIMT_OFFER') or ''
  local capabilities = vim.lsp.protocol.make_client_capabilities()
  if offer ~= '' then
    capabilities.general = { positionEncodings = { offer } }
  end
  local agreed
  local exit_code
  vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('GLIMT_FILE')))
  local bufnr = vim.api.nvim_get_current_buf()
  local client_id = vim.lsp.start_client({
    name = 'glimt',
    cmd = { os.getenv('GLIMT_CHECK'), '--lsp' },
    root_dir = vim.fn.getcwd(),
    capabilities = capabilities,
    init_options = { mode = 'words' },
    flags = { allow_incremental_sync = os.getenv('GLIMT_SYNC') ~= 'full' },
    on_init = function(client, result)
      -- This Neovim does not negotiate the encoding itself: it takes the server's answer here.
      agreed = result.capabilities.positionEncoding
      client.offset_encoding = agreed
    end,
    on_exit = function(code) exit_code = code end,
  })
  if not client_id then
    fail('the client did not start')
  end
  vim.lsp.buf_attach_client(bufnr, client_id)
  wait_for('the first diagnostics', function() return #vim.diagnostic.get(bufnr) > 0 end)
  local expected_encoding = offer ~= '' and offer or 'utf-16'
  if agreed ~= expected_encoding then
    fail('position encoding ' .. tostring(agreed) .. ', expected ' .. expected_encoding)
  end

  local function shown()
    local list = vim.diagnostic.get(bufnr)
    table.sort(list, function(a, b) return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col) end)
    local out = {}
    for _, d in ipairs(list) do
      local line = vim.api.nvim_buf_get_lines(bufnr, d.lnum, d.lnum + 1, true)[1]
      table.insert(out, string.format('%d:%d %s %s %s %d', d.lnum, d.col, line:sub(d.col + 1, d.end_col),
        d.source, tostring(d.code), d.severity))
    end
    return table.concat(out, '\n')
  end
  local function expect_shown(what, want)
    local got = shown()
    if got ~= want then
      fail(what .. ': diagnostics\n' .. got .. '\nexpected\n' .. want)
    end
  end
  -- Lines and byte columns as Neovim keeps them, and the bytes each diagnostic covers: the
  -- intruding letters themselves, after Cyrillic and an emoji (two UTF-16 units, one code point,
  -- four bytes) on the same line.
  local W = vim.diagnostic.severity.WARN
  expect_shown('on opening', table.concat({
    '0:13 o glimt mixed ' .. W,
    '1:24 a glimt mixed ' .. W,
    '2:9 а glimt mixed ' .. W,
    '3:0 O glimt mixed ' .. W,
    '3:3 a glimt mixed ' .. W,
    '3:15 a glimt mixed ' .. W,
  }, '\n'))

  -- The code action menu, answered as a user picks an entry from it.
  local offered
  local function choose(pattern)
    offered = nil
    vim.ui.select = function(items, opts, on_choice)
      local titles, pick = {}, nil
      for i, item in ipairs(items) do
        titles[i] = opts.format_item(item)
        pick = pick or (titles[i]:find(pattern) and i)
      end
      offered = titles
      on_choice(pick and items[pick], pick)
    end
    vim.lsp.buf.code_action()
    wait_for('the code actions', function() return offered ~= nil end)
  end
  local function line(n) return vim.api.nvim_buf_get_lines(bufnr, n, n + 1, true)[1] end

  -- The letter: the Cyrillic "а" of "sаt" on line 3.
  vim.api.nvim_win_set_cursor(0, { 3, 9 })
  choose('^Replace')
  local titles = table.concat(offered, '|')
  if titles ~= 'Replace "а" with "a"|Fix the word "sаt" → "sat"|Fix every word in the document (5)' then
    fail('the actions offered: ' .. titles)
  end
  wait_for('the letter fixed', function() return line(2) == 'The cat sat on the mat.' end)
  wait_for('the diagnostics after the letter', function() return #vim.diagnostic.get(bufnr) == 5 end)

  -- The word: "Oнa" on line 4, two Latin letters.
  vim.api.nvim_win_set_cursor(0, { 4, 3 })
  choose('^Fix the word')
  wait_for('the word fixed', function() return line(3) == 'Она пришлa домой.' end)
  wait_for('the diagnostics after the word', function() return #vim.diagnostic.get(bufnr) == 3 end)
  expect_shown('after two fixes', table.concat({
    '0:13 o glimt mixed ' .. W,
    '1:24 a glimt mixed ' .. W,
    '3:17 a glimt mixed ' .. W,
  }, '\n'))

  -- The whole document.
  vim.api.nvim_win_set_cursor(0, { 2, 24 })
  choose('^Fix every word')
  wait_for('the document fixed', function() return #vim.diagnostic.get(bufnr) == 0 end)
  local want = { 'Купил молоко и хлеб.', '😀 Я пошёл в магазин, там был сыр.',
    'The cat sat on the mat.', 'Она пришла домой.' }
  local text = vim.api.nvim_buf_get_lines(bufnr, 0, -1, true)
  if table.concat(text, '\n') ~= table.concat(want, '\n') then
    fail('the text after the fixes:\n' .. table.concat(text, '\n'))
  end

  -- Mode Eng through the client's settings: the Latin letters the window colours.
  vim.lsp.get_client_by_id(client_id).notify('workspace/didChangeConfiguration',
    { settings = { glimt = { mode = 'eng' } } })
  wait_for('the diagnostics of mode Eng', function() return #vim.diagnostic.get(bufnr) > 0 end)
  local E = ' glimt look-alike ' .. W
  expect_shown('in mode Eng', table.concat({
    '2:0 T' .. E, '2:2 e' .. E, '2:4 c' .. E, '2:5 a' .. E, '2:9 a' .. E,
    '2:12 o' .. E, '2:13 n' .. E, '2:17 e' .. E, '2:19 m' .. E, '2:20 a' .. E,
  }, '\n'))

  -- Stopping the client sends shutdown and exit.
  vim.lsp.stop_client(client_id)
  wait_for('the server to end', function() return exit_code ~= nil end)
  if exit_code ~= 0 then
    fail('the server ended with status ' .. tostring(exit_code))
  end
  vim.cmd('qall!')
end

local ok, err = pcall(main)
if not ok then
  fail(tostring(err))
end
