# SPDX-License-Identifier: GPL-3.0-or-later
# Reference values of tests/engine/ExtendedStatsTest.cpp: partial and generalized eta squared
# from afex::aov_ez(..., anova_table = list(es = c("pes", "ges"))), the epsilons, their p values
# and Mauchly's test from car's summary(<Anova.mlm>, multivariate = FALSE) of the same fit (afex
# fits car::Anova(lm(cbind(...) ~ between), idata, idesign)). Run with Rscript (afex 1.2-1,
# car 3.1-1); it prints the table rows of the test.
#
# Data layout as Varidex's: one row per observation (subject within its between-subject group),
# one column per condition, A slowest and C fastest.
suppressMessages({library(afex); library(car)})
options(digits = 15)
# kind: 0..8; lv: levels of A, B, C (1 = absent); X: n x conditions (A slowest, C fastest)
within_of <- function(kind) list(c(F,F,F),c(F,F,F),c(F,F,F),c(T,F,F),c(T,T,F),c(T,T,T),c(F,T,F),c(F,F,T),c(F,T,T))[[kind+1]]
ref <- function(kind, lv, X) {
  n <- nrow(X); w <- within_of(kind); nm <- c("A","B","C")
  used <- lv > 1
  long <- data.frame()
  grid <- expand.grid(C = seq_len(lv[3]), B = seq_len(lv[2]), A = seq_len(lv[1]))[, c("A","B","C")]
  for (j in seq_len(ncol(X))) for (r in seq_len(n)) {
    lev <- as.integer(grid[j, ])
    bet <- used & !w
    g <- 0; for (f in 1:3) if (bet[f]) g <- g * lv[f] + (lev[f] - 1)
    id <- if (!any(w & used)) (j - 1) * n + r else g * n + r
    long <- rbind(long, data.frame(id = id, A = lev[1], B = lev[2], C = lev[3], y = X[r, j]))
  }
  for (f in nm) long[[f]] <- factor(long[[f]])
  fit <- aov_ez("id", "y", long, between = nm[used & !w], within = if (any(used & w)) nm[used & w] else NULL,
                anova_table = list(es = c("pes", "ges"), correction = "none"))
  at <- anova(fit, es = c("pes","ges"), correction = "none")
  out <- list(anova = at)
  if (any(used & w)) {
    s <- summary(fit$Anova, multivariate = FALSE)
    out$adj <- s$pval.adjustments; out$sph <- s$sphericity.tests
  }
  out
}
fmt <- function(x) if (is.na(x)) "NaN" else formatC(x, digits = 15, format = "g")
emit <- function(name, kind, lv, X, comment = NULL) {
  r <- suppressWarnings(ref(kind, lv, X))
  at <- r$anova
  cat(sprintf("    {\"%s\", %d, {%s}, %d,\n", name, kind, paste(lv[lv > 1], collapse = ", "), nrow(X)))
  cat("     {")
  rows <- apply(X, 1, function(v) paste0("{", paste(format(v, trim = TRUE), collapse = ", "), "}"))
  cat(paste(rows, collapse = ",\n      "))
  cat("},\n     {\n")
  terms <- c("A" = 1, "B" = 2, "C" = 3, "A:B" = 4, "A:C" = 5, "B:C" = 6, "A:B:C" = 7)
  for (t in rownames(at)) {
    v <- c(at[t, "pes"], at[t, "ges"])
    if (!is.null(r$adj) && t %in% rownames(r$adj)) {
      v <- c(v, r$adj[t, 1], r$adj[t, 2], r$adj[t, 3], r$adj[t, 4])
    } else v <- c(v, NA, NA, NA, NA)
    if (!is.null(r$sph) && t %in% rownames(r$sph)) {
      W <- r$sph[t, 1]; pp <- r$adj[t, "GG eps"]  # placeholder
      # chi-square as mauchly.test forms it: -n rho log W
      lvw <- lv; wf <- within_of(kind) & lv > 1
      fac <- strsplit(t, ":")[[1]]; idx <- match(fac, c("A","B","C"))
      p <- prod(lv[idx[wf[idx]]] - 1); n <- nrow(X) * prod(lv[!wf & lv > 1]) - prod(lv[!wf & lv > 1])
      rho <- 1 - (2 * p^2 + p + 2) / (6 * p * n)
      v <- c(v, W, -n * rho * log(W), r$sph[t, 2])
    } else v <- c(v, NA, NA, NA)
    cat(sprintf("      {%d, %s},\n", terms[[t]], paste(sapply(v, fmt), collapse = ", ")))
  }
  cat("     }},\n")
}
sim <- function(kind, lv, n, seed) {
  set.seed(seed); k <- prod(lv)
  matrix(round(rnorm(n * k, 10, 2) + rep(seq_len(k) %% 3, each = n) * 0.5, 1), n, k)
}
emit("kind 0: A(3) between", 0, c(3,1,1), sim(0, c(3,1,1), 5, 2))
emit("kind 1: A(2) x B(3) between", 1, c(2,3,1), sim(1, c(2,3,1), 4, 3))
emit("kind 2: A(2) x B(2) x C(3) between", 2, c(2,2,3), sim(2, c(2,2,3), 3, 4))
emit("kind 3: A(4) within", 3, c(4,1,1), sim(3, c(4,1,1), 6, 5))
emit("kind 4: A(3) x B(3) within; B's HF is 1.144 before clamping", 4, c(3,3,1), sim(4, c(3,3,1), 7, 6))
emit("kind 5: A(2) x B(3) x C(3) within", 5, c(2,3,3), sim(5, c(2,3,3), 6, 7))
emit("kind 6: A(3) between, B(4) within", 6, c(3,4,1), sim(6, c(3,4,1), 5, 8))
emit("kind 7: A(2) x B(2) between, C(4) within", 7, c(2,2,4), sim(7, c(2,2,4), 4, 9))
emit("kind 8: A(2) between, B(3) x C(3) within", 8, c(2,3,3), sim(8, c(2,3,3), 5, 10))
emit("kind 5: 3 x 3 x 3 within, 5 subjects: two-factor parts with p = N - 1", 5, c(3,3,3), sim(5, c(3,3,3), 5, 13))
emit("kind 3: the three-level task of the report's example; HF 1.333 before clamping", 3, c(3,1,1), rbind(c(3,5,7), c(2,4,9), c(4,6,8), c(3,7,10)))
# Real data sets shipped with afex
data(md_12.1)   # Maxwell & Delaney table 12.1: noise (2) x angle (3) within, 10 subjects
X <- t(sapply(split(md_12.1, md_12.1$id), function(d) d$rt[order(d$noise, d$angle)]))
emit("md_12.1: noise (2) x angle (3) within, 10 subjects", 4, c(2,3,1), X)
data(md_15.1)   # Maxwell & Delaney table 15.1: IQ at four ages, 12 children
X <- t(sapply(split(md_15.1, md_15.1$id), function(d) d$iq[order(d$timecat)]))
emit("md_15.1: age (4) within, 12 subjects", 3, c(4,1,1), X)
data(sk2011.1)  # Singmann & Klauer 2011: instruction (2) between, inference (4) x plausibility (2) within
d <- aggregate(response ~ id + instruction + inference + plausibility, sk2011.1, mean)
X <- NULL
for (ins in levels(d$instruction)) {
  di <- d[d$instruction == ins, ]
  X <- cbind(X, t(sapply(split(di, droplevels(di$id)), function(s) s$response[order(s$inference, s$plausibility)])))
}
emit("sk2011.1: instruction (2) between, inference (4) x plausibility (2) within, 20 per group", 8, c(2,4,2), X)

# Singular parts: R's car gives no epsilons when p > N - g; computed here from the covariance of
# orthonormal contrasts, as car's GG() does for a non-singular matrix.
direct <- function(X, M, F, df1, df2) {
  S <- cov(X %*% M); p <- ncol(S); n <- nrow(X) - 1
  gg <- sum(diag(S))^2 / (p * sum(S * S)); hf <- ((n + 1) * p * gg - 2) / (p * (n - p * gg))
  cat(sprintf("gg %s ggp %s hf %s hfp %s\n", fmt(gg), fmt(pf(F, gg * df1, gg * df2, lower.tail = FALSE)),
      fmt(hf), fmt(pf(F, min(1, hf) * df1, min(1, hf) * df2, lower.tail = FALSE))))
}
X <- sim(4, c(3,4,1), 5, 12)
emit("kind 4: A(3) x B(4) within, 5 subjects: A*B has p = 6 > N - 1 = 4", 4, c(3,4,1), X)
at <- suppressWarnings(ref(4, c(3,4,1), X))$anova
direct(X, kronecker(contr.poly(3), contr.poly(4)), at["A:B", "F"], 6, 24)
X <- sim(5, c(3,3,3), 5, 13)
at <- suppressWarnings(ref(5, c(3,3,3), X))$anova
direct(X, kronecker(kronecker(contr.poly(3), contr.poly(3)), contr.poly(3)), at["A:B:C", "F"], 8, 32)
