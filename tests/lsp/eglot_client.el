;;; Emacs' eglot, in batch mode, on glimt-check --lsp: a document is opened, the diagnostics
;;; that flymake then holds are read back, a quick fix for the word and one for the whole
;;; document are chosen from eglot's code action menu and applied by eglot, and the server is
;;; shut down.
;;;
;;; Run by eglot.sh with GLIMT_CHECK (the program) and GLIMT_FILE (a copy of mixed.txt).

(require 'package)
(add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
(package-initialize)
(require 'eglot)
(require 'cl-lib)

(defun glimt-fail (format-string &rest args)
  (princ (concat "FAIL: " (apply #'format format-string args) "\n") #'external-debugging-output)
  (kill-emacs 1))

(defun glimt-wait (what condition)
  "Run Emacs' event loop until CONDITION holds, for 20 seconds at most."
  (let ((deadline (+ (float-time) 20)))
    (while (not (funcall condition))
      (when (> (float-time) deadline)
        (glimt-fail "timed out waiting for %s" what))
      (accept-process-output nil 0.02))))

(defun glimt-shown ()
  "Each diagnostic as line:column (from 0, in characters, not display columns), the text it
covers and its type."
  (mapconcat
   (lambda (d)
     (let ((beg (flymake-diagnostic-beg d)))
       (format "%d:%d %s %s"
               (1- (line-number-at-pos beg))
               (- beg (save-excursion (goto-char beg) (line-beginning-position)))
               (buffer-substring-no-properties beg (flymake-diagnostic-end d))
               (flymake-diagnostic-type d))))
   (sort (flymake-diagnostics) (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b))))
   "\n"))

(defun glimt-expect-shown (what want)
  (let ((got (glimt-shown)))
    (unless (equal got want)
      (glimt-fail "%s: diagnostics\n%s\nexpected\n%s" what got want))))

(defvar glimt-offered nil)

(defun glimt-choose (line column pattern)
  "Ask for the code actions at LINE (from 1) and COLUMN and pick the one matching PATTERN, as a
user picks it from the menu."
  (goto-char (point-min))
  (forward-line (1- line))
  (move-to-column column)
  (setq glimt-offered nil)
  (cl-letf (((symbol-function 'completing-read)
             (lambda (_prompt collection &rest _)
               (setq glimt-offered (mapcar (lambda (c) (if (consp c) (car c) c)) collection))
               (or (cl-find-if (lambda (title) (string-match-p pattern title)) glimt-offered)
                   (glimt-fail "no action %s among %S" pattern glimt-offered)))))
    ;; As after a key press: the menu is then read in the minibuffer, not popped up.
    (let ((last-nonmenu-event ?\r))
      (eglot-code-actions (point) nil nil t))))

(condition-case err
    (let ((eglot-server-programs `((text-mode . (,(getenv "GLIMT_CHECK") "--lsp"))))
          server)
      (find-file (getenv "GLIMT_FILE"))
      (text-mode)
      (setq server (apply #'eglot (eglot--guess-contact)))
      (glimt-wait "the server" (lambda () (eglot-current-server)))
      (setq server (eglot-current-server))
      (glimt-wait "the first diagnostics" (lambda () (flymake-diagnostics)))
      (glimt-expect-shown "on opening"
                          (mapconcat #'identity
                                     '("0:7 o eglot-warning" "1:13 a eglot-warning" "2:9 а eglot-warning"
                                       "3:0 O eglot-warning" "3:2 a eglot-warning" "3:9 a eglot-warning")
                                     "\n"))
      ;; The word "Oнa" on line 4: both its Latin letters.
      (glimt-choose 4 2 "^Fix the word")
      (unless (equal glimt-offered
                     '("Replace \"a\" with \"а\"" "Fix the word \"Oнa\" → \"Она\""
                       "Fix every word in the document (5)"))
        (glimt-fail "the actions offered: %S" glimt-offered))
      (glimt-wait "the word fixed"
                  (lambda () (string-prefix-p "Она пришлa"
                                              (save-excursion (goto-char (point-min)) (forward-line 3)
                                                              (buffer-substring (point) (line-end-position))))))
      (glimt-wait "the diagnostics after the word" (lambda () (= (length (flymake-diagnostics)) 4)))
      ;; The whole document.
      (glimt-choose 1 7 "^Fix every word")
      (glimt-wait "the document fixed" (lambda () (null (flymake-diagnostics))))
      (let ((want "Купил молоко и хлеб.\n😀 Я пошёл в магазин, там был сыр.\nThe cat sat on the mat.\nОна пришла домой.\n"))
        (unless (equal (buffer-string) want)
          (glimt-fail "the text after the fixes:\n%s" (buffer-string))))
      ;; eglot-shutdown signals an error unless the server answers "shutdown"; the "exit" after
      ;; it is not waited for (Emacs 28's jsonrpc deletes the process at once), so the exit
      ;; status is for the other tests to see.
      (let ((process (jsonrpc--process server)))
        (eglot-shutdown server)
        (glimt-wait "the server to end" (lambda () (not (process-live-p process)))))
      (set-buffer-modified-p nil)
      (kill-emacs 0))
  (error (glimt-fail "%S" err)))
